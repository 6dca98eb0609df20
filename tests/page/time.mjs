// How long the page test waits, and how: nothing it waits on can hold it
// for longer than it says.

export const WAIT = 10; // seconds for the page, or an answer of the program, to arrive

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether `what()` comes true within `wait` seconds.
export async function until(what, wait = WAIT) {
  const by = Date.now() + wait * 1000;
  for (;;) {
    if (await what())
      return true;
    if (Date.now() >= by)
      return false;
    await sleep(50);
  }
}

// The promise's value, or an error once `seconds` have passed.
export function within(seconds, promise, what = `no answer within ${seconds} s`) {
  let timer;
  return Promise.race([promise, new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(what)), seconds * 1000);
  })]).finally(() => clearTimeout(timer));
}
