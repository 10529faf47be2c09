#!/usr/bin/env bash
# Checks of the installed program, on a copy installed below a scratch root:
#   tree     <root> <build folder>   installs the build there (prefix /usr)
#   layout   <root> <editions> <app id> <DVD app id>
#   desktop  <root> <app id> <DVD app id> <version>
#   editions <root> <editions>       starts each edition's launcher in its self-test mode
# <editions> is one argument, the launcher names separated by commas.
set -euo pipefail

mode=$1
root=$2
shift 2
prefix=$root/usr
folder=$prefix/lib/marlo-video-converter
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

editions_of() {
  local IFS=,
  # shellcheck disable=SC2206
  editions=($1)
}

case $mode in
tree)
  build=$1
  rm -rf "$root"
  DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
  ;;

layout)
  editions_of "$1"
  app_id=$2
  dvd_id=$3
  for f in marlo-video-converter register.dat join.dll; do
    [ -x "$folder/$f" ] || fail "$f is not an executable file of the program folder"
  done
  for f in register-probe.so profiles.pop lug.ini language.info Skin.ini skn.skn \
    help/index.html images/marlo.png images/menuimages.bmp skin/popclipmill.png; do
    [ -f "$folder/$f" ] || fail "the program folder has no $f"
  done
  [ ! -e "$folder/images/.stamp" ] || fail "the build's stamp was installed"
  for edition in "${editions[@]}"; do
    link=$prefix/bin/$edition
    if [ ! -L "$link" ]; then
      fail "bin/$edition is not a symbolic link"
      continue
    fi
    target=$(readlink "$link")
    [ "${target:0:1}" != / ] || fail "bin/$edition points to the absolute path $target"
    [ "$(readlink -f "$link")" = "$(readlink -f "$folder/marlo-video-converter")" ] ||
      fail "bin/$edition does not lead to the program folder's executable"
    [ -f "$folder/images/main/$edition.bmp" ] || fail "no title picture for $edition"
  done
  # Nothing may look for libraries in the build tree once installed.
  for f in marlo-video-converter register.dat join.dll register-probe.so; do
    if readelf -d "$folder/$f" | grep -qE 'RPATH|RUNPATH'; then
      fail "$f carries a library search path: $(readelf -d "$folder/$f" | grep -E 'RPATH|RUNPATH')"
    fi
  done
  for id in "$app_id" "$dvd_id"; do
    for size in 16 24 32 48 64 128 256; do
      png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
      if [ ! -f "$png" ]; then
        fail "no $size px icon $id"
      elif ! file "$png" | grep -q "PNG image data, $size x $size,"; then
        fail "the $size px icon $id is $(file -b "$png")"
      fi
    done
    svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
    grep -q '<svg' "$svg" 2>/dev/null || fail "no scalable icon $id"
  done
  ;;

desktop)
  app_id=$1
  dvd_id=$2
  version=$3
  apps=$prefix/share/applications
  metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
  for id in "$app_id" "$dvd_id"; do
    desktop-file-validate "$apps/$id.desktop" || fail "$id.desktop does not validate"
    grep -qx "Icon=$id" "$apps/$id.desktop" || fail "$id.desktop does not name its own icon"
  done
  grep -qx 'Exec=marlo-video-converter %F' "$apps/$app_id.desktop" ||
    fail "$app_id.desktop does not start the file edition with the files"
  grep -qx 'Exec=marlo-dvd-converter %F' "$apps/$dvd_id.desktop" ||
    fail "$dvd_id.desktop does not start the DVD edition with the files"
  grep -q '^MimeType=.*video/mp4;' "$apps/$app_id.desktop" ||
    fail "the file edition does not offer to open MP4 files"
  grep -q '^MimeType=.*inode/directory;' "$apps/$dvd_id.desktop" ||
    fail "the DVD edition does not offer to open folders"
  appstreamcli validate --no-net "$metainfo" || fail "$app_id.metainfo.xml does not validate"
  # The newest release the metainfo announces is the one being built.
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
  [ "$newest" = "$version" ] ||
    fail "the metainfo's newest release is $newest, the project's version $version"
  ;;

editions)
  editions_of "$1"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  for edition in "${editions[@]}"; do
    expected_kind=files
    [[ ${edition,,} == *dvd* ]] && expected_kind=DVDs
    status=0
    # Started through the link as a desktop would: by its name, from the PATH.
    report=$(cd "$scratch" && env PATH="$prefix/bin:$PATH" MARLO_SELFTEST=1 \
      XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
      timeout 30 "$edition" 2>"$scratch/stderr") || status=$?
    if [ "$status" -ne 0 ]; then
      fail "$edition ended with status $status"
      sed 's/^/  /' "$scratch/stderr" >&2
    fi
    grep -qxF "program folder: $folder" <<<"$report" ||
      fail "$edition did not find its program folder: $(grep '^program folder' <<<"$report")"
    grep -qxF "edition: $edition ($expected_kind)" <<<"$report" ||
      fail "$edition is not the $expected_kind edition: $(grep '^edition' <<<"$report")"
    grep -qx 'start-up: ok' <<<"$report" || fail "$edition did not start up"
    if grep -v -e '^program folder: ' -e '^edition: ' <<<"$report" | grep -v ': ok$' >&2; then
      fail "$edition could not load all of its data"
    fi
    if find "$scratch/config" "$scratch/state" -type f 2>/dev/null | grep -q .; then
      fail "$edition wrote settings or a job list"
    fi
  done
  ;;

*)
  echo "usage: check_install.sh tree|layout|desktop|editions <root> ..." >&2
  exit 2
  ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
