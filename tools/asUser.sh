# shellcheck shell=bash
# Sourced by the run, test and install commands. Vesk is built and run as
# the person who uses it, never as root: the database, settings and
# templates it makes belong to them, and a desktop program has no business
# with root's rights. Root is asked for only to install packages (and, by
# tools/install.sh, to install the program into the system).

# True when started through sudo by another user (not root itself).
vesk_under_sudo() {
  [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]
}

# The calling user's account: vesk_uid, vesk_gid, vesk_home.
vesk_user_account() {
  local entry
  entry=$(getent passwd "$SUDO_USER") || { echo "No user $SUDO_USER on this machine." >&2; exit 1; }
  IFS=: read -r _ _ vesk_uid vesk_gid _ vesk_home _ <<<"$entry"
}

# The command line that runs a command as the user who called sudo, with
# that user's environment (vesk_cmd): Debian's sudo sets HOME to /root and
# drops XDG_RUNTIME_DIR, WAYLAND_DISPLAY and the session bus, which a
# desktop program needs to reach the desktop. What sudo kept (DISPLAY,
# XAUTHORITY, the locale, PATH, ...) passes on.
vesk_user_command() {
  vesk_user_account
  local shell run socket
  shell=$(getent passwd "$SUDO_USER" | cut -d: -f7)
  local vars=(HOME="$vesk_home" USER="$SUDO_USER" LOGNAME="$SUDO_USER" SHELL="${shell:-/bin/sh}")
  run=/run/user/$vesk_uid
  if [ -d "$run" ]; then
    vars+=(XDG_RUNTIME_DIR="$run")
    [ -S "$run/bus" ] && vars+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")
    if [ -z "${WAYLAND_DISPLAY:-}" ]; then
      for socket in "$run"/wayland-*; do
        case $socket in *.lock) continue ;; esac
        [ -S "$socket" ] && { vars+=(WAYLAND_DISPLAY="${socket##*/}"); break; }
      done
    fi
  fi
  vesk_cmd=(setpriv --reuid="$vesk_uid" --regid="$vesk_gid" --init-groups --
    env -u SUDO_USER -u SUDO_UID -u SUDO_GID -u SUDO_COMMAND -u MAIL -u USERNAME
    -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME
    -u DBUS_SESSION_BUS_ADDRESS "${vars[@]}")
}

# Runs a command so.
vesk_as_user() {
  vesk_user_command
  "${vesk_cmd[@]}" "$@"
}

# Under sudo: gives the build folder back to the user when an earlier run
# through sudo left it (or anything in it) to root.
vesk_take_back() {
  local build=$1
  vesk_user_account
  if [ -e "$build" ] && [ -n "$(find "$build" ! -user "$vesk_uid" -print -quit)" ]; then
    echo "Giving $build back to $SUDO_USER (an earlier run through sudo left it to root)."
    chown -R "$vesk_uid:$vesk_gid" "$build"
  fi
}

# The files and folders Vesk makes in its data folder: the database with
# SQLite's journals, the settings, the documents' folders and the locks of
# the copies that have the folder open (each named .Vesk.lock...). Printed,
# one a line, as they are in folder $1. (Not the folders of the objects'
# templates: they carry the names the user gave.)
vesk_data_files() {
  local folder=$1 name
  for name in Vesk.dat Vesk.dat-journal Vesk.dat-wal Vesk.dat-shm Vesk.ini .doc .img .txt "$folder"/.Vesk.lock*; do
    name=${name##*/}
    if [ -e "$folder/$name" ] || [ -L "$folder/$name" ]; then printf '%s\n' "$name"; fi
  done
}

# Under sudo: gives back the program's files in folder $1 that an earlier
# run of the program as root made there, when the folder is the user's.
# Also the lock such a run left when it was killed: the user's copy takes a
# stale lock over only when it may write it, and else says at every start
# that another copy has the folder open.
vesk_take_back_data() {
  local folder=$1 name
  vesk_user_account
  [ -d "$folder" ] && [ "$(stat -c %u "$folder")" = "$vesk_uid" ] || return 0
  while IFS= read -r name; do
    if [ -n "$(find "$folder/$name" ! -user "$vesk_uid" -print -quit)" ]; then
      echo "Giving $folder/$name back to $SUDO_USER (an earlier run as root made it)."
      chown -R "$vesk_uid:$vesk_gid" "$folder/$name"
    fi
  done < <(vesk_data_files "$folder")
}

# As the user: stops with a message when the build folder holds what the
# user cannot write (left by an earlier run through sudo), rather than
# leaving it to fail somewhere in the build.
vesk_check_build_owner() {
  local build=$1 other
  [ -e "$build" ] || return 0
  other=$(find "$build" ! -user "$(id -u)" -print -quit)
  [ -z "$other" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    return 0
  fi
  cat >&2 <<MSG
$build belongs to $(stat -c %U "$other") (an earlier run through sudo left it so), and
$(id -un) cannot build there. Give it back with
  sudo chown -R $(id -un): $build
or run this command once through sudo, which does the same; then run it
again without sudo.
MSG
  exit 1
}

# As the user: stops with a message when the program's own files in
# folder $1 cannot be written by the user. (A lock of another user's is no
# hindrance: the folder is the user's, so the program can remove it.)
vesk_check_data_owner() {
  local folder=$1 name taken=()
  [ "$(id -u)" -eq 0 ] && return 0
  while IFS= read -r name; do
    case $name in .Vesk.lock*) continue ;; esac
    if [ -n "$(find "$folder/$name" ! -user "$(id -u)" -print -quit)" ]; then
      taken+=("$folder/$name")
    fi
  done < <(vesk_data_files "$folder")
  [ ${#taken[@]} -eq 0 ] && return 0
  cat >&2 <<MSG
${taken[*]} belong to another user (an earlier run of Vesk through sudo
made them). Give them back with
  sudo chown -R $(id -un): ${taken[*]}
and start again.
MSG
  exit 1
}
