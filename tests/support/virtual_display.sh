# Shell helpers for running the real program on a virtual X display. Source
# this file; both helpers work in the scratch folder named by $work.

# Settings and runtime folders of the program's own below $work, with the tip
# of the day switched off.
prepare_program_home() {
    mkdir -p "$work/settings" "$work/run"
    chmod 700 "$work/run"
    printf '[TipOfTheDay]\nShow=0\n' >"$work/settings/QV-Pendrova.ini"
}

# Starts Xvfb on a display number the X server chooses (so that parallel runs
# do not collide), sets xvfb_pid and exports DISPLAY. Fails when the server
# has not named its display within five seconds.
start_virtual_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
}
