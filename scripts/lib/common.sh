# What the scripts share; sourced, never run:  source "$(dirname "$0")/lib/common.sh"
# Every name it defines starts with seo_.

seo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seo_jobs=${SEO_JOBS:-$(nproc)}

# The environment every Windows program runs in: the 64-bit Wine prefix PREFIX, quiet, without
# Wine's .NET and HTML engines (neither is installed; asking for them only slows each start).
seo_wine_environment() {  # seo_wine_environment PREFIX
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=${SEO_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
}

# Configures BUILD_DIR for Windows (mingw-w64) against the libraries scripts/windows-deps builds
# or finds cached, after installing what is missing. What those steps print goes to stderr.
seo_configure_windows() {  # seo_configure_windows BUILD_DIR BUILD_TYPE [CMAKE_OPTION…]
  local build=$1 type=$2
  shift 2
  "$seo_root/scripts/install-deps" --windows >&2
  mkdir -p "$build"
  "$seo_root/scripts/windows-deps" "$build" >&2
  cmake -S "$seo_root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$seo_root/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE="$type" -DSEO_WINDOWS_DEPS="$(cat "$build/windows-deps.txt")" "$@" >/dev/null
}

# Runs COMMAND every tenth of a second until it succeeds; fails once SECONDS have passed, a limit
# only against waiting for ever: what is waited for is the state COMMAND checks.
seo_wait_until() {  # seo_wait_until SECONDS COMMAND…
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    ((tries > 0)) || return 1
    sleep 0.1
  done
}

# Waits for the stand-in service started as PID, writing to LOG, to be ready, and prints the
# port it listens on. Fails, saying what the service wrote, if it ended first or was not ready
# within SECONDS (default 120).
seo_wait_for_service() {  # seo_wait_for_service LOG PID [SECONDS]
  local log=$1 pid=$2 seconds=${3:-120}
  seo_service_ready_or_gone() { grep -q '^listening on ' "$log" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; }
  local line
  if ! seo_wait_until "$seconds" seo_service_ready_or_gone ||
     ! line=$(grep -m1 '^listening on ' "$log" 2>/dev/null); then
    echo "the stand-in service did not start: $(cat "$log" 2>/dev/null)" >&2
    return 1
  fi
  # "listening on 127.0.0.1:PORT, TLS on …", with CR LF from a Windows build.
  line=${line%$'\r'}
  line=${line#listening on 127.0.0.1:}
  echo "${line%%,*}"
}

# Gives this shell an X server of its own (Xvfb), so that windows of runs side by side never take
# each other's focus and a machine without a display runs them too; exports DISPLAY. With
# SEO_TEST_DISPLAY=current it keeps the display that is set, to watch. SEO_DISPLAY_SCREEN sets the
# screen (WIDTHxHEIGHTxDEPTH, 1280x1024x24 unless set). Call seo_stop_display
# before the shell ends.
seo_display_server=
seo_own_display() {
  if [ "${SEO_TEST_DISPLAY:-}" = current ] && [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  # The server picks a free display number itself and writes it to the pipe, so two of these
  # started at once never race for one number.
  local pipe fd number
  pipe=$(mktemp -u)
  mkfifo "$pipe"
  exec {fd}<>"$pipe"
  rm -f "$pipe"
  Xvfb -displayfd "$fd" -screen 0 "${SEO_DISPLAY_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
  seo_display_server=$!
  if ! read -r -t 60 number <&"$fd"; then
    exec {fd}<&-
    echo "the X server (Xvfb) did not start" >&2
    return 1
  fi
  exec {fd}<&-
  export DISPLAY=":$number" XAUTHORITY=/dev/null
}

seo_stop_display() {
  if [ -n "$seo_display_server" ]; then
    kill "$seo_display_server" 2>/dev/null || true
    wait "$seo_display_server" 2>/dev/null || true
    seo_display_server=
  fi
}

# Links the face Wine draws title bars with to the installed Chinese face, so Chinese titles show
# (in the Wine prefix of the environment set).
seo_wine_link_caption_face() {
  local cjk
  cjk=$(fc-list ':lang=zh-cn' file 2>/dev/null | grep -m1 'NotoSansCJK-Regular' | cut -d: -f1 || true)
  [ -n "$cjk" ] || return 0
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d "$(basename "$cjk"),Noto Sans CJK SC" /f >/dev/null
}
