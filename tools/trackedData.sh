#!/usr/bin/env bash
# Fails, naming them, when the repository of the source tree (or of the
# folder given) tracks files that Vesk makes where it runs: a database,
# settings or documents committed by mistake would be the user's data,
# changed by every run and lost or fought over at the next checkout or pull.
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
# A tree that is no git checkout (an unpacked archive) tracks nothing.
[ -e "$tree/.git" ] || exit 0
tracked=$(git -C "$tree" ls-files -- 'Vesk.dat*' 'Vesk.ini*' '.Vesk.lock*' '.doc/' '.img/' '.txt/')
[ -z "$tracked" ] && exit 0
cat >&2 <<MSG
The repository tracks files that Vesk itself makes where it runs:
$tracked
Take them out of the repository (git rm --cached, the files stay) and
keep your data outside the source tree (tools/run.sh starts Vesk in ~/Vesk).
MSG
exit 1
