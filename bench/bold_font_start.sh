#!/usr/bin/env bash
# Start-up of the real program with each given file standing at its bold-font path: time from the
# launch to the window showing its painted menu, peak memory of the program and all its children,
# its standard error and how it ended. At the painted moment, or at the deadline when the menu is
# not painted by then, the program gets SIGTERM; one that has not ended 1 s later gets SIGKILL.
# DejaVu Sans Bold runs first, as the normal start.
#
#   bench/bold_font_start.sh EXE BOLD_PATH [DEADLINE_SECONDS] FILE...
#
# EXE must be built with -DQUORVANE_BOLD_FONT=BOLD_PATH; each file is copied there in turn. It
# runs under the current DISPLAY (an Xvfb of at least 1000x860 without a window manager, e.g.
# xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp"). RUNS (default 1) repeats the whole list,
# one run of each file after the other, and prints medians. Nothing here is a test: it only measures.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 EXE BOLD_PATH [DEADLINE_SECONDS] FILE..." >&2; exit 2; }
exe=$(realpath "$1")
bold_path=$2
shift 2
deadline=60
if [[ $1 =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  deadline=$1
  shift
fi
runs=${RUNS:-1}
sound=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
files=("$sound" "$@")
[ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY" >&2; exit 2; }
mkdir -p "$(dirname "$bold_path")"

# One start, watched every 2 ms: the program's window found by its _NET_WM_PID, three pixels of
# the drawn menu (as tests/window/window_watch.cpp reads them), and the resident memory of the
# program and its descendants summed at each look. Prints one line of key=value pairs.
read -r -d '' watch_start <<'PY' || true
import ctypes, os, signal, subprocess, sys, time

exe, deadline_s, err_path, work = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
MENU = [(12, 12, 0x3B82F6), (662, 111, 0x06B6D4), (823, 111, 0xF97316)]

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                 ctypes.c_int, ctypes.c_ulong] + [ctypes.c_void_p] * 5
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ignore)  # windows vanish while they are looked at
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
pid_atom = x.XInternAtom(d, b"_NET_WM_PID", 0)

def children(w):
    r, p, kids, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(d, w, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
        return []
    out = [kids[i] for i in range(n.value)]
    if kids:
        x.XFree(kids)
    return out

def owner(w):
    t, f, n, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_long)()
    if x.XGetWindowProperty(d, w, pid_atom, 0, 1, 0, 6, ctypes.byref(t), ctypes.byref(f), ctypes.byref(n),
                            ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
        return None
    value = data[0] if n.value == 1 and f.value == 32 else None
    x.XFree(data)
    return value

def find_window(pid):
    for top in children(root):
        for w in [top] + children(top):
            if owner(w) == pid:
                return w
    return 0

def menu_painted(w):
    for px, py, rgb in MENU:
        image = x.XGetImage(d, w, px, py, 1, 1, 0xFFFFFFFF, 2)
        if not image:
            return False
        value = x.XGetPixel(image, 0, 0) & 0xFFFFFF
        x.XDestroyImage(image)
        if value != rgb:
            return False
    return True

def tree(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        try:
            for task in os.listdir("/proc/%d/task" % p):
                with open("/proc/%d/task/%s/children" % (p, task)) as f:
                    todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return out

def status_kb(p, key):
    try:
        with open("/proc/%d/status" % p) as f:
            for line in f:
                if line.startswith(key):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

peak_kb = 0
def sample(pid):
    global peak_kb
    procs = tree(pid)
    peak_kb = max(peak_kb, sum(status_kb(p, "VmRSS:") for p in procs), status_kb(pid, "VmHWM:"))
    return len(procs)

env = dict(os.environ, SDL_AUDIODRIVER="dummy")
with open(err_path, "wb") as err:
    start = time.monotonic()
    proc = subprocess.Popen([exe], cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=err, start_new_session=True)

def ms():
    return (time.monotonic() - start) * 1000

def ended():
    code = proc.poll()
    if code is None:
        return None
    return "exit %d" % code if code >= 0 else "signal %s" % signal.Signals(-code).name

painted_ms, window, end, most_procs = None, 0, None, 1
while ms() < deadline_s * 1000:
    end = ended()
    if end:
        end = "ended by itself (%s) at %.0f ms" % (end, ms())
        break
    most_procs = max(most_procs, sample(proc.pid))
    if not window:
        window = find_window(proc.pid)
    if window and menu_painted(window):
        painted_ms = ms()
        break
    time.sleep(0.002)
if end is None:
    sent = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    while proc.poll() is None and time.monotonic() - sent < 1:
        sample(proc.pid)
        time.sleep(0.002)
    moment = "at paint" if painted_ms is not None else "at deadline"
    if proc.poll() is None:
        proc.kill()
        proc.wait()
        end = "SIGTERM %s not honoured in 1 s, SIGKILL" % moment
    else:
        end = "SIGTERM %s: %s in %.0f ms" % (moment, ended(), (time.monotonic() - sent) * 1000)
try:
    os.killpg(proc.pid, signal.SIGKILL)  # any helper the program left behind
except ProcessLookupError:
    pass
if painted_ms is not None:
    painted = "%.2f" % (painted_ms / 1000)
else:
    painted = "not painted" if end.startswith("ended by itself") else "not painted in %g s" % deadline_s
print("painted=%s|peak_mb=%.0f|processes=%d|end=%s" % (painted, peak_kb / 1024, most_procs, end))
PY

median() { sort -n | awk '{v[NR]=$1} END{ if (NR==0) print "-"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2 }'; }
field() { tr '|' '\n' <<<"$2" | sed -n "s/^$1=//p"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A painted=() peak=() procs=() ends=() errs=()
for ((run = 0; run < runs; run++)); do
  for i in "${!files[@]}"; do
    cp "${files[$i]}" "$bold_path"
    mkdir -p "$work/cwd"
    report=$(/usr/bin/python3 -c "$watch_start" "$exe" "$deadline" "$work/stderr" "$work/cwd")
    painted[$i]+="$(field painted "$report")"$'\n'
    peak[$i]+="$(field peak_mb "$report") "
    procs[$i]=$(field processes "$report")
    ends[$i]+="$(field end "$report")"$'\n'
    # The bold-font line when there is one, else the first lines.
    errs[$i]=$({ grep 'gras' "$work/stderr" || grep -v '^$' "$work/stderr"; } | head -n 2 | tr '\n' ' ' | cut -c 1-200 || true)
  done
done

printf '%-32s %10s %22s %8s %5s  %s\n' file bytes painted_s peak_MB procs "end; stderr"
for i in "${!files[@]}"; do
  times=$(grep . <<<"${painted[$i]}")
  if grep -qv '^[0-9.]*$' <<<"$times"; then
    shown="$(grep -v '^[0-9.]*$' <<<"$times" | head -n 1) ($(grep -vc '^[0-9.]*$' <<<"$times")/$runs)"
  else
    shown=$(median <<<"$times")
  fi
  printf '%-32s %10s %22s %8s %5s  %s; stderr: %s\n' "$(basename "${files[$i]}")" "$(stat -c %s "${files[$i]}")" \
    "$shown" "$(tr ' ' '\n' <<<"${peak[$i]}" | grep . | median)" "${procs[$i]}" \
    "$(grep . <<<"${ends[$i]}" | sort | uniq -c | sed -E 's/^ *1 //; s/^ *([0-9]+) /\1x /' | paste -sd ';')" \
    "${errs[$i]:-(none)}"
done
