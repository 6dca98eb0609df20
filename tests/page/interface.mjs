// The one page interface: what a case does with the page, the same in
// every engine. Each engine's driver (chromium.mjs, firefox.mjs,
// webkit.mjs) is a subclass, started by its engine's `start(screen, site,
// scripts, wait)` (`wait`: the seconds the page may take to load or to
// answer a script, WAIT unless given; a command of the driver, three times
// that), and gives:
//   open(url)     opens the page anew (from disk, or from `url`)
//   js(expr)      the value of an expression in the page
//   run(fn, ...)  the value of a function called there with the arguments
//   type(text)    types into whatever has the focus ("\n" is Enter)
//   press(key, modifier)  presses a key, with a modifier if given
//   tap(id)       taps (or clicks) an element by its id
//   screenshot(file), close()
//   errors()      the errors on the page's console since it was opened
//   process       the process the driver started, whose group holds the
//                 browser (the benchmark times its threads)
// and, from here, `heard()`: what the page asked for beyond itself, and
// those errors. `words` are the page's own words, `server` the address of
// the test's own http server.
export class Page {
  // site: { url: the page on disk, server: { url, requests }, words };
  // the benchmark has no server.
  constructor(site) {
    this.url = this.current = site.url;
    this.words = site.words;
    this.server = site.server ? site.server.url : null;
    this.served = site.server ? site.server.requests : [];
    this.requests = [];
    this.refusals = false;
  }

  // What came before this opening is forgotten.
  forget(url) {
    this.current = url;
    this.refusals = false;
    this.requests.length = 0;
    this.served.length = 0;
  }

  ours(address) {
    return address === this.current || address.startsWith("blob:") || address.startsWith("data:");
  }

  async heard() {
    const asked = new Set(await this.js("performance.getEntriesByType('resource').map(e => e.name)"));
    for (const address of [...this.requests, ...this.served.map((p) => this.server + p)])
      asked.add(address);
    // A policy's refusals are the browser's to report, where a case says so.
    const refusal = (e) => this.refusals && /Content[- ]Security[- ]Policy/i.test(e);
    return [...[...asked].filter((a) => !this.ours(a)).sort().map((a) => `fetched ${a}`),
      ...(await this.errors()).filter((e) => !refusal(e)).map((e) => `console: ${e}`)];
  }
}
