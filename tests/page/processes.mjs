// The programs that the page test starts: found on the PATH, and killed
// however the run ends.
import fs from "node:fs";
import path from "node:path";

export function which(program) {
  return (process.env.PATH || "").split(path.delimiter).map((d) => path.join(d, program))
    .find((f) => { try { fs.accessSync(f, fs.constants.X_OK); return true; } catch { return false; } });
}

// Every browser started and not yet killed, killed however the run ends.
const live = new Set();
process.on("exit", () => live.forEach(kill));

// A process started in a process group of its own, to be killed with it.
export function watch(child) {
  live.add(child);
  return child;
}

// A browser and all it started, killed: it runs in a process group of its
// own, which may outlive the process that started it.
export function kill(child) {
  live.delete(child);
  if (!child)
    return;
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // the group is gone already
  }
}
