# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine: one prefix per build tree,
# prepared once, and the environment that makes Wine quiet and Chinese text work.

# k3_wine_env PREFIX: the environment of every Wine process of the tests.
k3_wine_env() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  # No offer to download Mono or Gecko: they cannot be fetched here, and the offer is a
  # dialog that would stay open.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Chinese arguments and file names reach the programs intact only in a UTF-8 locale.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  # Draw times are Beijing time.
  export TZ=Asia/Shanghai
}

# Bump when the preparation below changes, so existing prefixes get it too.
K3_PREFIX_RECIPE=1

# k3_multi_sz TEXT: TEXT as a REG_MULTI_SZ value in a .reg file.
k3_multi_sz() {
  printf 'hex(7):%s' "$(printf '%s\0\0' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ',,' |
    sed 's/^,//; s/,$//')"
}

# k3_prepare_prefix: creates and configures $WINEPREFIX unless that was done already.  Safe to
# call from several processes at once.
k3_prepare_prefix() {
  local marker="$WINEPREFIX/.k3-prefix-recipe"
  [[ -f "$marker" && "$(cat "$marker")" == "$K3_PREFIX_RECIPE" ]] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [[ -f "$marker" && "$(cat "$marker")" == "$K3_PREFIX_RECIPE" ]] && exit 0
    wine wineboot -i >/dev/null 2>&1 || { echo "wineboot failed for $WINEPREFIX" >&2; exit 1; }

    # Dialogs and message boxes use Tahoma and the shell dialog fonts, which have no Chinese
    # glyphs: link them to the CJK font.  The Chinese face names our windows may ask for are
    # replaced by it outright.
    local link regfile="$WINEPREFIX/k3-prefix.reg"
    link=$(k3_multi_sz 'wqy-microhei.ttc,WenQuanYi Micro Hei')
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
      local face
      for face in 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Microsoft Sans Serif' 'Segoe UI' 'Arial'; do
        printf '"%s"=%s\r\n' "$face" "$link"
      done
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for face in '宋体' '新宋体' '黑体' '微软雅黑' 'SimSun' 'NSimSun' 'SimHei' 'Microsoft YaHei'; do
        printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
      done
      # Xvfb has no window manager.  Wine then manages the windows itself (otherwise hiding or
      # destroying one waits two seconds for a window manager that never answers) and draws
      # their title bars, so screenshots show the captions.
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="N"\r\n'
    } | iconv -f UTF-8 -t UTF-16 >"$regfile"
    wine regedit /S "Z:$regfile" >/dev/null 2>&1 || { echo "regedit failed for $WINEPREFIX" >&2; exit 1; }
    # Let wineserver write the registry to disk before anyone relies on it.
    wineserver -w
    echo "$K3_PREFIX_RECIPE" >"$marker"
  ) 9>"$WINEPREFIX.lock"
}

# k3_use_display: keeps $DISPLAY when set; otherwise starts a virtual display of its own and
# sets xvfb_pid, which the caller's clean-up ends.  Fails when Xvfb does not come up.
k3_use_display() {
  [[ -n ${DISPLAY:-} ]] && return 0
  local displayfile
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.05; done
  if [[ ! -s $displayfile ]]; then
    rm -f "$displayfile"
    return 1
  fi
  DISPLAY=":$(cat "$displayfile")"
  export DISPLAY
  rm -f "$displayfile"
}
