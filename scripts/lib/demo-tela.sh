# What the demo's screenshot scripts share: an Xvfb of their own, the demo program started in
# it, clicks by the window's fixed layout (694 x 492), captures, and the checks that make a
# script fail with its reason when the demo did not do what the script exists to show.
# Sourced by scripts/screenshot-demo*; they set `raiz` first.

pasta="$raiz/demo/MIRAX/NORVEL"
saida="$raiz/build/screenshots"
mkdir -p "$saida"
programa=""

falha() {
  echo "FALHOU: $*" >&2
  exit 1
}

inicia_tela() {
  local tela=87
  while [ -e "/tmp/.X$tela-lock" ]; do tela=$((tela + 1)); done
  export DISPLAY=:$tela
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d)
  trap 'encerra; kill $xvfb 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
  sleep 1
}

# The program, its window brought forward by a second start; the windows there before it
# are not its messages.
inicia() {
  (cd "$pasta" && exec ./MIRAX_DIDUVU) >/dev/null 2>&1 &
  programa=$!
  sleep 6
  kill -0 "$programa" 2>/dev/null || falha "o programa terminou ao iniciar (código $(wait "$programa"; echo $?))."
  "$pasta/MIRAX_DIDUVU" # a second start brings the window forward
  sleep 2
  janela=$(xdotool search --name 'MIRAX Diduvu' | head -1)
  [ -n "$janela" ] || falha "a janela do programa não apareceu."
  eval "$(xdotool getwindowgeometry --shell "$janela")"
  conhecidas=$(xdotool search --onlyvisible --name '.' 2>/dev/null || true)
}

# SIGTERM ends the program whatever it shows; a running backup is let finish.
encerra() {
  [ -n "$programa" ] || return 0
  kill "$programa" 2>/dev/null || true
  for _ in $(seq 120); do
    kill -0 "$programa" 2>/dev/null || break
    sleep 1
  done
  kill -9 "$programa" 2>/dev/null || true
  wait "$programa" 2>/dev/null || true
  programa=""
}

clica() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-1}"; }
captura() { import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$saida/$1.png"; }

# The visible windows that came after the program's own, other than those given.
novas_janelas() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    grep -qx "$w" <<< "$conhecidas" || echo "$w"
  done
}

# Dialogs and message boxes, not the desktop alerts that fade by themselves.
caixas() {
  local w
  for w in $(novas_janelas); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE _NET_WM_STATE 2>/dev/null | grep -q 'DIALOG\|MODAL' &&
      echo "$w"
  done
  return 0
}

# After a step that should leave no box open: a box is captured, named and fails the script.
sem_caixa() { # step
  local w
  for w in $(caixas); do
    import -window root "$saida/erro_caixa.png"
    falha "depois de \"$1\" uma caixa inesperada ficou aberta: \"$(xdotool getwindowname "$w")\"" \
      "(captura em $saida/erro_caixa.png)."
  done
}

senha_sysdba() {
  echo "${MIRAX_SENHA_SYSDBA:-$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' \
    /etc/firebird/3.0/SYSDBA.password)}"
}

# One value from the demo's main database.
consulta() { # sql
  ISC_USER=SYSDBA ISC_PASSWORD="$(senha_sysdba)" isql-fb -q -ch ISO8859_1 \
    "127.0.0.1:$raiz/demo/dados/MIRAX.FDB" <<SQL | sed '/^$/d; s/^ *//; s/ *$//'
SET HEADING OFF;
$1;
SQL
}
