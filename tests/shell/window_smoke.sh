#!/usr/bin/env bash
# Window smoke test: starts vantrel under Xvfb on temporary folders and passes
# when the window opened undecorated at 1280x800, loaded the page, answered a
# command through its ipc scheme, granted the page one shell operation and
# refused another with the access policy's text, passed a pasted image to the
# page through its clipboard operation, took a screenshot and closed
# with exit code 0; then starts it once more on the same folders and finds the
# page's local storage as the first run left it.
# Usage: window_smoke.sh <vantrel> [folder for the screenshot]
set -uo pipefail
exe="$1"
shots="${2:-${VANTREL_SCREENSHOT_DIR:-}}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CONFIG_HOME="$tmp/config"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run" QUORVIK_UGC_FOLDER="$tmp/ugc"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$QUORVIK_UGC_FOLDER" "$tmp/probe"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 GTK_A11Y=none
export VANTREL_WINDOW_PROBE="$tmp/probe"

run_window() {
  rm -f "$tmp/probe/probe.json" "$tmp/probe/window.png"
  timeout -k 5 90 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" "$exe" >"$tmp/out.log" 2>&1
}
run_window
rc=$?
report="$tmp/probe/probe.json"

fail() {
  echo "window smoke: $1"
  echo "--- output"
  tail -n 40 "$tmp/out.log"
  [ -f "$report" ] && { echo "--- report"; cat "$report"; }
  exit 1
}

[ "$rc" -eq 0 ] || fail "exit code $rc"
[ -f "$report" ] || fail "no report: the page did not load or no command was answered"
flat="$(tr -d ' \n' <"$report")"
has() { case "$flat" in *"$1"*) return 0 ;; *) return 1 ;; esac; }
has '"uri":"vantrel://localhost/' || fail "the page was not the app's own"
echo "$flat" | grep -Eq '"command":"[a-z_]+","status":200' || fail "no command answered through ipc"
has '"answer":"0.6.0","command":"plugin:app|version","status":200' || fail "the granted shell operation was not answered"
grep -Fq '"answer": "Command plugin:window|set_title not allowed by ACL"' "$report" &&
  has '"command":"plugin:window|set_title","status":400' || fail "the refused shell operation was not refused with its text"
has '"icons":[{"alpha":true,"height":32,"width":32},{"alpha":true,"height":128,"width":128},{"alpha":true,"height":256,"width":256}]' ||
  fail "the window does not carry the program's icon in 32, 128 and 256 pixels"
has '"decorated":false' || fail "the window has system decorations"
has '"width":1280' && has '"height":800' || fail "the window is not 1280x800"
has '"uri_at_end":"vantrel://localhost/' || fail "the page could navigate away from the program's pages"
has '"developer_tools":false' || fail "a release build offers the developer tools"
has '"after_shrink":{"height":600,"width":800}' || fail "the window could be made smaller than 800x600"
# On the 1600x1000 screen of the Xvfb above.
has '"x":160' && has '"y":100' || fail "the window is not centred"
has '"screenshot":true' && [ -s "$tmp/probe/window.png" ] || fail "no screenshot"
has '"storage_before":""' || fail "the first run found local storage that was not empty"
# A copied image pasted with Ctrl+V reaches the page's paste event, and the
# window hands the clipboard's image over as PNG bytes.
has '"paste":{' || fail "the paste of an image did not reach the page"
has '"read":{"png":true,"status":200,"type":"image/png"}' || fail "the window did not give the clipboard's image as PNG"
if [ -n "$shots" ]; then
  mkdir -p "$shots" && cp "$tmp/probe/window.png" "$shots/window.png"
fi

# The web view's profile outlives the process: the second start sees what the
# page stored in the first.
run_window
rc=$?
[ "$rc" -eq 0 ] || fail "second run: exit code $rc"
[ -f "$report" ] || fail "second run: no report"
flat="$(tr -d ' \n' <"$report")"
has '"storage_before":"1"' || fail "second run: the local storage of the first run was lost"
[ -d "$XDG_STATE_HOME/de.kestrawn.vantrel/webview" ] || fail "the web view's profile is not in the local data folder"
[ ! -e "$XDG_DATA_HOME/de.kestrawn.vantrel/webview" ] || fail "the web view's profile is inside the data folder"
echo "window smoke: ok"
