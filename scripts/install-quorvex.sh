#!/bin/sh
# The install step: puts a built Quorvex into its installation folder and registers it.
#   scripts/install-quorvex.sh BIN-FOLDER INSTALL-FOLDER
# BIN-FOLDER is the build's "bin" folder (programs and libraries). The installation folder gets
# the programs and libraries, Messages/Incoming and Messages/Body; the registry store (the
# QUORVEX_REGISTRY file, or the user's default) gets "Install Directory"; every component and
# plug-in registers itself. The steps in scripts/install.d/ (database, data source, ...) run
# last, with QV_INSTALL_DIR and QV_BIN_DIR set. Running it again is harmless: settings and
# stored mail are kept.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BIN-FOLDER INSTALL-FOLDER" >&2; exit 2; }
bin=$(cd "$1" && pwd)
mkdir -p "$2"
dir=$(cd "$2" && pwd)

mkdir -p "$dir/Messages/Incoming" "$dir/Messages/Body"
chmod 700 "$dir/Messages"
# Copy beside, then rename into place, so that a library in use is replaced, not overwritten.
for f in "$bin"/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    cp -p "$f" "$dir/.$name.new"
    mv -f "$dir/.$name.new" "$dir/$name"
done
for f in "$top"/install/files/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    [ -e "$dir/$name" ] || cp -p "$f" "$dir/$name"
done

# Imported only when it changes: qvregedit refuses an import while the relay runs, and a start of
# run-relay.sh while the relay runs installs into the same folder again.
key='HKEY_LOCAL_MACHINE\Software\Zantor\Quorvex'
esc=$(printf '%s' "$dir" | sed 's/\\/\\\\/g; s/"/\\"/g')
if ! "$dir/qvregedit" export - "$key" 2>/dev/null | grep -qxF "\"Install Directory\"=\"$esc\""; then
    printf 'REGEDIT4\n\n[%s]\n"Install Directory"="%s"\n' "$key" "$esc" | "$dir/qvregedit" import -
fi

for lib in "$dir"/*.so; do
    [ -f "$lib" ] || continue
    "$dir/regsvr" --optional "$lib"
done

for step in "$top"/scripts/install.d/*.sh; do
    [ -e "$step" ] || continue
    QV_INSTALL_DIR="$dir" QV_BIN_DIR="$bin" sh "$step"
done
echo "Quorvex is installed in $dir"
