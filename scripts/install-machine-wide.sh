#!/usr/bin/env bash
# Installs the built program machine-wide (as root):
#   the program            PREFIX/Tessaro                    (default /opt/tessaro),
#                          with its modules PREFIX/libtessaro_*.so
#   the database           DATA/Tessaro.mdb, group GROUP, 0660 (default /var/lib/tessaro)
#   the deployment key     ETC/Tessaro.key, root:GROUP, 0640 (default /etc/xdg/Tessaro)
#   the machine-wide setting "ConnectionString" of the sub key MSJet in
#                          ETC/HKEY_LOCAL_MACHINE.json, naming the database only:
#                          the key is never written into a setting.
#   the desktop entry      SHARE/applications/tessaro.desktop, starting PREFIX/Tessaro,
#                          with the program's icon in SHARE/icons/hicolor (default /usr/share)
# The program's users are the members of GROUP (created when missing).
#
#   scripts/install-machine-wide.sh [--from BUILD_BIN] [--prefix DIR] [--data DIR] [--etc DIR] [--share DIR] [--group NAME]
#
# An existing database is never replaced; an existing key is kept with it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
from="${BUILD_DIR:-$root/build}/bin"
prefix=/opt/tessaro
data=/var/lib/tessaro
etc=/etc/xdg/Tessaro
share=/usr/share
group=tessaro

usage() {
  sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="$2"; shift 2 ;;
    --prefix) prefix="$2"; shift 2 ;;
    --data) data="$2"; shift 2 ;;
    --etc) etc="$2"; shift 2 ;;
    --share) share="$2"; shift 2 ;;
    --group) group="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) echo "unknown option: $1" >&2; usage ;;
  esac
done

for f in Tessaro libtessaro_pdfcrypt.so libtessaro_pdfview.so libtessaro_mail.so libtessaro_scan.so libtessaro_odbc.so libtessaro_xlsx.so \
         libtessaro_dxf.so libtessaro_tiff.so \
         Tessaro.mdb Tessaro.key prgstate tessaro.desktop icons/hicolor/48x48/apps/tessaro.png; do
  if [ ! -e "$from/$f" ]; then
    echo "missing $from/$f: build first (scripts/build.sh)" >&2
    exit 1
  fi
done
if ! getent group "$group" >/dev/null; then
  groupadd --system "$group"
fi
owner="$(id -un)"

# The program; no key and no database lie beside it.
install -d -m 0755 "$prefix"
install -m 0755 "$from/Tessaro" "$prefix/Tessaro"
# The modules the program loads on first use, beside it.
install -m 0644 "$from"/libtessaro_*.so "$prefix/"
rm -f "$prefix/Tessaro.key" "$prefix/Tessaro.mdb"

# The database, writable by the group (the folder too: the engine writes its journal beside the file).
install -d -m 2770 -o "$owner" -g "$group" "$data"
if [ ! -e "$data/Tessaro.mdb" ]; then
  install -m 0660 -o "$owner" -g "$group" "$from/Tessaro.mdb" "$data/Tessaro.mdb"
  new_database=1
else
  new_database=0
fi

# The key, readable by the group only.
install -d -m 0755 "$etc"
if [ "$new_database" = 1 ] || [ ! -e "$etc/Tessaro.key" ]; then
  install -m 0640 -o "$owner" -g "$group" "$from/Tessaro.key" "$etc/Tessaro.key"
fi

# The machine-wide setting names the database, nothing else.
TESSARO_KEYSTORE_MACHINE_DIR="$etc" "$from/prgstate" --program "$prefix/Tessaro" \
  set 'HKEY_KVC_LM\MSJet' ConnectionString \
  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$data/Tessaro.mdb;Persist Security Info=False;Jet OLEDB:Encrypt Database=True"
chmod 0644 "$etc/HKEY_LOCAL_MACHINE.json"

# The desktop entry, starting the installed program, and its icon at every size.
install -d -m 0755 "$share/applications"
sed "s|^Exec=.*|Exec=$prefix/Tessaro|" "$from/tessaro.desktop" >"$share/applications/tessaro.desktop"
chmod 0644 "$share/applications/tessaro.desktop"
(cd "$from/icons/hicolor" && find . -name 'tessaro.*' -type f) | while read -r icon; do
  install -D -m 0644 "$from/icons/hicolor/$icon" "$share/icons/hicolor/$icon"
done
if command -v gtk-update-icon-cache >/dev/null && [ -e "$share/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t "$share/icons/hicolor" || true
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$share/applications" || true
fi

echo "Installed: $prefix/Tessaro, database $data/Tessaro.mdb, key $etc/Tessaro.key (group $group), desktop entry $share/applications/tessaro.desktop."
echo "Add the program's users to the group: usermod -aG $group USER"
