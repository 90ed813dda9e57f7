#!/usr/bin/env bash
# Makes the Windows installer and the .zip from a cross build:
#   packaging/windows/make-package.sh <build folder> [output folder]
# The DLLs come from the imports of viza.exe and of the plugins (objdump), followed until
# nothing new is found; what is not found in the tool chain is the system's own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=${2:-$build/package}
cache=${VIZA_WINDOWS_CACHE:-/var/cache/vovize-viza/mingw-qt-6.4.2}
prefix=$cache/prefix
objdump=x86_64-w64-mingw32-objdump
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
search=("$build" "$prefix/bin" "$gcc_dlls" /usr/x86_64-w64-mingw32/lib)

version=$(sed -n 's/^project(VovizeViza VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
for exe in viza.exe viza-read-foreign.exe; do
    [ -f "$build/$exe" ] || { echo "$build/$exe is missing: build first" >&2; exit 1; }
done

stage=$out/VovizeViza-$version
rm -rf "$stage"
mkdir -p "$stage"
# The program, and beside it its reader of competition files from outside.
cp "$build/viza.exe" "$build/viza-read-foreign.exe" "$stage/"

# The plugins the program loads: the platforms (the Windows one, and offscreen for an unattended
# results computer), the Windows style, the image formats the cards may use, and any print
# support plugin the Qt has.
for dir in platforms styles imageformats printsupport tls networkinformation; do
    [ -d "$prefix/plugins/$dir" ] || continue
    mkdir -p "$stage/$dir"
    case $dir in
    platforms) files=(qwindows.dll qoffscreen.dll qminimal.dll) ;;
    *) mapfile -t files < <(cd "$prefix/plugins/$dir" && ls ./*.dll 2>/dev/null | sed 's|^\./||') ;;
    esac
    for f in "${files[@]}"; do
        [ -f "$prefix/plugins/$dir/$f" ] && cp "$prefix/plugins/$dir/$f" "$stage/$dir/"
    done
done

# Imported DLLs, followed to the end.
find_dll() {
    local name=$1 dir candidate
    for dir in "${search[@]}"; do
        candidate=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
        [ -n "$candidate" ] && { printf '%s\n' "$candidate"; return 0; }
    done
    return 1
}
declare -A seen=()
pending=()
while IFS= read -r f; do pending+=("$f"); done < <(find "$stage" -iname '*.exe' -o -iname '*.dll')
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while IFS= read -r dll; do
        key=${dll,,}
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        if path=$(find_dll "$dll"); then
            cp "$path" "$stage/"
            pending+=("$stage/$(basename "$path")")
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Qt's Swedish texts for its own dialogs (buttons, file dialogs).
mkdir -p "$stage/translations"
for qm in qt_sv.qm qtbase_sv.qm; do
    [ -f "/usr/share/qt6/translations/$qm" ] && cp "/usr/share/qt6/translations/$qm" "$stage/translations/"
done
ls "$stage/translations"/*.qm >/dev/null 2>&1 || { echo "no Swedish Qt translations (qt6-translations-l10n)" >&2; exit 1; }
# Where Qt finds its plugins and translations: beside the program.
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$stage/qt.conf"

# The uninstaller removes exactly what was installed.
list=$out/files.nsh
: >"$list"
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) | while IFS= read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}" >>"$list"
done
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}" >>"$list"
done

setup=$out/VovizeViza-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DFILELIST="$list" \
    -DOUTFILE="$setup" "$here/installer.nsi"
zip_file=$out/VovizeViza-$version-windows.zip
rm -f "$zip_file"
(cd "$out" && zip -qr "$zip_file" "$(basename "$stage")")
echo "installer: $setup ($(du -k "$setup" | cut -f1) KiB)"
echo "zip: $zip_file ($(du -k "$zip_file" | cut -f1) KiB)"
