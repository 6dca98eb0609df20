"""What the suites share: the command that runs the program, the cases
asked for by name, runs of it with a timeout and bounded output, a
dialogue through pipes, the one judge of a run, and the closing count. Bytes are shown escaped, since Latin-2
bytes are unreadable on a UTF-8 screen."""

import os
import re
import select
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

# A suite in which nothing passed or failed but something was skipped exits
# so, and CTest, told so, lists it as skipped rather than passed.
SKIPPED = 77


def usage(text, why=None):
    """Wrong arguments: what is wrong, if said, and the usage line on
    standard error, and status 2."""
    if why:
        print("%s: %s" % (os.path.basename(sys.argv[0]), why), file=sys.stderr)
    print("usage: %s %s" % (os.path.basename(sys.argv[0]), text), file=sys.stderr)
    sys.exit(2)


def need(text, files=(), folders=(), programs=()):
    """Wrong arguments, named: the usage when a file, a folder or a program
    given does not exist."""
    gone = ["no such file: %s" % f for f in files if not os.path.isfile(f)] + \
        ["no such folder: %s" % f for f in folders if not os.path.isdir(f)] + \
        [unrunnable(p) for p in programs if not runnable(p)]
    if gone:
        usage(text, "; ".join(gone))


def command(args=None, before="", names=None):
    """argv after the script (or `args`): [--crlf] program [args...]. --crlf
    says that the program writes a line end as CR LF. The program may be an
    emulator followed by the real one; each must exist. Given the suite's
    case `names`, the words after the program are cases to run alone
    (`chosen`), and the result is (cmd, crlf, the names to run)."""
    args = sys.argv[1:] if args is None else args
    if names is not None:
        args, asked = chosen(args, names, before)
    args, crlf = runner(args)
    missing = [unrunnable(a) for a in dict.fromkeys(args[:1] + args[-1:]) if not runnable(a)]
    if not args or args[0].startswith("-") or missing:
        usage(before + "[--crlf] [EMULATOR...] PROGRAM" + (" [CASE...]" if names else ""),
              "; ".join(missing))
    return (args, crlf) if names is None else (args, crlf, asked)


def chosen(args, names, before=""):
    """Splits the names of cases to run alone off the end of the arguments:
    the words after the last one that names a program (the program comes
    before them, its emulator before it). A name that is no case's is
    wrong: the usage, the suite's case names, and status 2. Returns the
    words left and the names asked for, or all names where none is."""
    at = max((i for i, a in enumerate(args) if runnable(a)), default=len(args) - 1)
    words, asked = args[:at + 1], args[at + 1:]
    unknown = [a for a in asked if a not in names]
    if unknown:
        print("%s: no such case: %s; the cases:\n  %s"
              % (os.path.basename(sys.argv[0]), ", ".join(unknown), "\n  ".join(names)),
              file=sys.stderr)
        usage(before + "[--crlf] [EMULATOR...] PROGRAM [CASE...]")
    return words, [n for n in names if n in asked] or list(names)




def unrunnable(word):
    """Why `word` names no program that can run."""
    if os.sep not in word and os.path.isfile(word):
        return "no program %s on the PATH (the file here is ./%s)" % (word, word)
    return "no such program: %s" % word


def runnable(word):
    """A program by its path, or by its name on the PATH."""
    return os.path.isfile(word) if os.sep in word else shutil.which(word) is not None


def runner(args):
    """Splits a leading --crlf off the words that run the program."""
    crlf = args[:1] == ["--crlf"]
    return args[crlf:], crlf


def show(data):
    """Bytes as an escaped one-line literal, so Latin-2 bytes stay legible."""
    return repr(bytes(data))[1:]


def diagnostic(err, start):
    """Whether err is one line that starts so and goes on to name a cause."""
    line, end, rest = err.partition(b"\n")
    return bool(end) and not rest and line.startswith(start) and len(line.rstrip(b"\r")) > len(start)


def step(cmd, umask=None, env=None, timeout=300):
    """Runs one step of a build to its end and returns what it printed; a
    failure raises RuntimeError with that output."""
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                          timeout=timeout,
                          preexec_fn=None if umask is None else lambda: os.umask(umask))
    if done.returncode != 0:
        raise RuntimeError("%s failed:\n%s" % (" ".join(cmd), done.stdout.decode(errors="replace")))
    return done.stdout.decode(errors="replace")


def first_difference(got, want):
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return i
    return min(len(got), len(want))


class Skip:
    """What a case returns when it cannot be made here, with the reason."""

    def __init__(self, reason):
        self.reason = reason


def summarize(results):
    """Prints each (name, problems) as it comes, then the closing count;
    returns the exit status: 1 when a case failed or none ran, SKIPPED when
    all were skipped. Problems are a list of lines, empty when the case
    passed, or a Skip, or a function that returns them, so that a case that
    breaks is named with how; anything else is a fault of the test, and
    fails."""
    passed = failed = skipped = 0
    for name, problems in results:
        if callable(problems):
            problems = attempt(problems)
        if isinstance(problems, Skip):
            print("skip %s: %s" % (name, problems.reason), flush=True)
            skipped += 1
            continue
        if not isinstance(problems, list):
            problems = ["the case gave %r, not a list of problems or a Skip" % (problems,)]
        print(("FAIL " if problems else "ok   ") + name, flush=True)
        for line in problems:
            print("     " + line)
        passed += not problems
        failed += bool(problems)
    print("%d passed, %d failed" % (passed, failed) + (", %d skipped" % skipped if skipped else ""))
    if failed or not (passed or skipped):
        return 1
    return 0 if passed else SKIPPED


def attempt(case):
    """The case's problems; a case that raises is a fault of the test,
    told in one line with where it happened."""
    try:
        return case()
    except Exception as e:  # whatever it is, it is this case's
        frame = traceback.extract_tb(e.__traceback__)[-1]
        return ["the test itself failed at %s:%d: %s: %s"
                % (os.path.basename(frame.filename), frame.lineno, type(e).__name__, e)]


class Run:
    """How one run ended: status (None when it had to be killed, minus the
    signal's number when one ended it), what came on standard output and
    error (the program's own; an emulator's lines apart), its peak memory
    in KiB, and what went wrong with the run itself (a hang, a flood), if
    anything."""

    def __init__(self):
        self.status, self.out, self.err, self.peak_kib, self.problem = None, b"", b"", 0, None
        self.emulator_said = b""

    def stderr_lines(self):
        return (["  stderr:   " + show(self.err)] if self.err else []) + (
            ["  emulator: " + show(self.emulator_said)] if self.emulator_said else [])


# What Wine itself writes on standard error, its debug channels' lines
# (ctest keeps its errors: WINEDEBUG=-all,err+all) and its loader's.
EMULATOR_LINE = re.compile(
    rb"^(?:[0-9a-f]{4}(?::[0-9a-f]{4})?:(?:err|warn|fixme|trace):|wine: |wine client error|wineserver )")
# Those of its lines that say that it failed itself.
EMULATOR_FATAL = re.compile(rb"^(?:wine: |wine client error|wineserver crashed)", re.M)


def apart(err):
    """Standard error split into the program's own and an emulator's lines."""
    own, emulator = [], []
    for line in err.splitlines(keepends=True):
        (emulator if EMULATOR_LINE.match(line) else own).append(line)
    return b"".join(own), b"".join(emulator)


def outcome(done, want, ends):
    """The one judge of every run: the problems with a finished run that must
    write exactly `want` and end as `ends` says: 0, status 0 with nothing on
    standard error; a signal, death by it with nothing on standard error; or
    the start of the one line on standard error that names a cause, and
    status 1."""
    if done.problem:
        return [done.problem, "  got:      " + show(done.out[:200])] + done.stderr_lines()
    problems = []
    if isinstance(ends, signal.Signals):
        if done.status != -ends:
            problems.append("exit status %s, expected death by %s" % (done.status, ends.name))
    else:
        status = 0 if ends == 0 else 1
        if done.status != status:
            problems.append("exit status %s, expected %d" % (done.status, status))
    if done.out != want:
        at = first_difference(done.out, want)
        problems += ["output differs at byte %d" % at,
                     "  got:      " + show(done.out[max(0, at - 100):at + 200]),
                     "  expected: " + show(want[max(0, at - 100):at + 200])]
    if isinstance(ends, bytes):
        if not diagnostic(done.err, ends):
            problems.append("expected one line on standard error: %s and a cause" % show(ends))
    elif done.err:
        problems.append("expected nothing on standard error")
    return problems + (done.stderr_lines() if problems else [])


# The platforms that some cases cannot have, as a row's skip_on in
# tests/cases.json names them: Windows, whose program writes CR LF
# (--crlf), and WebAssembly, whose program is the page's module, which node
# runs (tests/wasi.mjs PAGE.html).
WINDOWS, WASM = "Windows", "WebAssembly"


def platform(cmd, crlf):
    return WINDOWS if crlf else WASM if cmd[-1].endswith(".html") else None


def emulated(cmd):
    """Whether the program runs under an emulator, the first of several words."""
    return len(cmd) > 1


def patience(cmd):
    """How many times longer than a native run a run may take: an emulator
    starts slowly, Wine on a busy machine in more than ten seconds."""
    return 6 if emulated(cmd) else 1


def run(cmd, given=b"", timeout=5, limit=1 << 20, stdin=None, stdout=None, preexec=None,
        hold=False, env=None):
    """Runs cmd to its end and returns a Run. Under an emulator the timeout
    grows by its patience, and a run that the emulator itself failed before
    the program could start is run once more, with a note: a program that
    fails twice fails."""
    def once():
        done = run_once(cmd, given, timeout * patience(cmd), limit, stdin, stdout, preexec, hold,
                        env)
        if emulated(cmd):
            done.err, done.emulator_said = apart(done.err)
        return done

    done = once()
    if emulated(cmd) and emulator_failed(done, stdout):
        print("note: the emulator failed: exit status %s, %s; running it again"
              % (done.status, show(done.emulator_said.strip()[:300])
                 if done.emulator_said else "nothing said"), flush=True)
        if hasattr(stdout, "truncate"):
            stdout.seek(0)
            stdout.truncate()
        done = once()
    return done


def emulator_failed(done, stdout):
    """An emulated run that the emulator itself says it failed; or that ended
    badly before the program wrote a byte or a word of its own, where its
    output is ours to see: the program writes its prompt before anything
    else, and a diagnostic where it cannot."""
    if EMULATOR_FATAL.search(done.emulator_said):
        return True
    return bool(done.emulator_said or done.status) and stdout is None and not done.out \
        and not done.err and done.problem is None


def pieces(given):
    """The input as chunks: bytes, or a list of bytes and (piece, times)
    pairs, so that a huge input is made as it is fed, not held."""
    if not isinstance(given, (bytes, list)):
        raise TypeError("the input is %r: bytes, or a list of bytes and (piece, times) pairs"
                        % (given,))
    for part in [given] if isinstance(given, bytes) else given:
        if isinstance(part, bytes):
            if part:
                yield part
            continue
        if not (isinstance(part, tuple) and len(part) == 2 and isinstance(part[0], bytes)
                and part[0] and isinstance(part[1], int)):
            raise TypeError("a part of the input is %r, not bytes or a (piece, times) pair"
                            % (part,))
        piece, times = part
        per = max(1, 65536 // len(piece))
        for done in range(0, times, per):
            yield piece * min(per, times - done)


def run_once(cmd, given, timeout, limit, stdin, stdout, preexec, hold, env):
    """Feeds `given` (unless a ready `stdin` is passed), closing the input
    after it unless told to `hold` it open, and captures standard output
    (unless a ready `stdout` is passed) and error. A run that outlives
    `timeout` seconds, or writes more than `limit` bytes to either, is
    killed, so a hang or a flood costs neither time nor memory. The end is
    the exit of the process, not the end of its output: a helper process of
    an emulator may hold a pipe open. The peak memory is the kernel's own
    figure for the process at its end."""
    res = Run()
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE if stdin is None else stdin,
                            stdout=subprocess.PIPE if stdout is None else stdout,
                            stderr=subprocess.PIPE, preexec_fn=preexec, env=env)
    sel = selectors.DefaultSelector()
    got = {proc.stderr: bytearray()}
    if proc.stdout:
        got[proc.stdout] = bytearray()
    for f in got:
        os.set_blocking(f.fileno(), False)
        sel.register(f, selectors.EVENT_READ)
    chunks = pieces(given)
    pending = memoryview(b"")
    if proc.stdin:
        os.set_blocking(proc.stdin.fileno(), False)
        sel.register(proc.stdin, selectors.EVENT_WRITE)
    deadline = time.monotonic() + timeout
    try:
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                proc.returncode = res.status = os.waitstatus_to_exitcode(status)
                res.peak_kib = usage.ru_maxrss // (1024 if sys.platform == "darwin" else 1)
                for f in got:
                    drain(f, got[f], limit)
                break
            left = deadline - time.monotonic()
            if left <= 0:
                res.problem = "hung for %gs" % timeout
                break
            for key, _ in sel.select(min(left, 0.05)):
                f = key.fileobj
                if f is proc.stdin:
                    if not pending:
                        pending = memoryview(next(chunks, b""))
                    sent = feed(f, pending) if pending else None
                    if sent is None:
                        sel.unregister(f)
                        if not hold:
                            f.close()
                    else:
                        pending = pending[sent:]
                elif not drain(f, got[f], limit):
                    sel.unregister(f)
            if any(len(b) > limit for b in got.values()):
                res.problem = "flooded: more than %d bytes of output" % limit
                break
    finally:
        if proc.returncode is None:
            proc.kill()
            proc.wait()
        for f in [proc.stdin, proc.stdout, proc.stderr]:
            if f and not f.closed:
                f.close()
        sel.close()
    res.out, res.err = bytes(got.get(proc.stdout, b"")), bytes(got[proc.stderr])
    return res


def feed(pipe, data):
    """Writes what the pipe takes now: how many bytes, or None once the
    reader has gone."""
    try:
        return os.write(pipe.fileno(), data[:65536])
    except BlockingIOError:
        return 0
    except BrokenPipeError:
        return None


def drain(pipe, into, limit):
    """Reads what is there now, up to just past the limit; False at the end."""
    while len(into) <= limit:
        try:
            chunk = os.read(pipe.fileno(), 65536)
        except BlockingIOError:
            return True
        if not chunk:
            return False
        into += chunk
    return True


class Fault(Exception):
    """What arrived was not what a dialogue waited for: the message, and
    what did arrive."""

    def __init__(self, message, got=b""):
        super().__init__(message)
        self.got = got


def expect(proc, want, wait):
    """Reads until exactly `want` has arrived, and returns it; more, or less
    in time, is a Fault."""
    got = b""
    deadline = time.monotonic() + wait
    while len(got) < len(want) and want.startswith(got):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
            raise Fault("waited %ds for %s, got only %s" % (wait, show(want), show(got)), got)
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            break
        got += chunk
    if got != want:
        raise Fault("expected %s, got %s" % (show(want), show(got)), got)
    return got


def rest(proc, wait):
    """Reads to the end of output, and returns what came."""
    got = b""
    deadline = time.monotonic() + wait
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
            raise Fault("output did not end within %ds" % wait, got)
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            return got
        got += chunk


def type_in(proc, text):
    proc.stdin.write(text)
    proc.stdin.flush()


def converse(cmd, steps, wait, then=None, preexec=None):
    """A dialogue through pipes, as a person has it: for each step, what
    arrives is awaited, then its keys typed (None for none); then
    `then(proc)`, where given; then the output is read to its end and the
    exit awaited. Returns the Run, for the judge, with all that arrived; a
    text that did not arrive in time or arrived otherwise, a program that
    no longer reads what is typed, or one that does not end, stops it with
    that as its problem."""
    done = Run()
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                                preexec_fn=preexec)
        try:
            for arrives, keys in steps:
                done.out += expect(proc, arrives, wait)
                if keys:
                    type_in(proc, keys)
            if then:
                then(proc)
            done.out += rest(proc, wait)
            done.status = proc.wait(timeout=wait)
        except Fault as e:
            done.out += e.got
            done.problem = str(e)
        except BrokenPipeError:
            done.problem = "the program no longer read its input, with %s to type" % show(keys)
        except subprocess.TimeoutExpired:
            done.problem = "still running %ds after its output ended" % wait
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            for pipe in (proc.stdin, proc.stdout):
                try:
                    pipe.close()
                except BrokenPipeError:  # what was typed last never went in
                    pass
        err.seek(0)
        done.err = err.read()
    if emulated(cmd):
        done.err, done.emulator_said = apart(done.err)
    return done
