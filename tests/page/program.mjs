// The program's texts, as tests/texts.py has them, and its reports.
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const tests = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const python = process.env.PYTHON || "python3";

function programTexts(asked) {
  const code = "import json, sys\n" +
    "from texts import COMPLAINT, ENCODING, PROMPT, QUESTION, report\n" +
    "print(json.dumps([t.decode(ENCODING) for t in (PROMPT, COMPLAINT, QUESTION)] +\n" +
    "  [report(n, d).decode(ENCODING) for n, d in json.loads(sys.argv[1])]))";
  const done = spawnSync(python, ["-B", "-c", code, JSON.stringify(asked)], { cwd: tests,
    encoding: "utf-8" });
  if (done.status !== 0)
    throw new Error(`${python} could not read tests/texts.py: ${done.error || done.stderr}`);
  return JSON.parse(done.stdout);
}

const [PROMPT, COMPLAINT, QUESTION] = programTexts([]);
export const TEXTS = { PROMPT, COMPLAINT, QUESTION };

const reports = new Map();
export function report(n, divisors) {
  if (!reports.has(n))
    reports.set(n, programTexts([[n, divisors]])[3]);
  return reports.get(n);
}
