#!/usr/bin/env bash
# Validates the launcher entry, the logon entry and the AppStream metadata,
# checks that they agree with each other and with the project version, and,
# when the programs are built, that an installation puts every file where
# desktops look for it, that the reminder's user units verify, and that
# lintian finds nothing wrong with the Debian package.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$root/scripts/lib.sh"
build=$test_build
data="$root/data"
id=org.tolvane.Tolvane
launcher="$data/$id.desktop"
autostart="$data/org.tolvane.Dawnpost.desktop"
# AppStream's component id is the desktop id in lower case; the metadata
# names the launcher by the desktop id. As the build configures it, with the
# project's version in it.
component=org.tolvane.tolvane
metainfo="$build/data/$component.metainfo.xml"
icon="$data/$id.svg"
# The languages translated in translations/, each shipped as a .qm.
# Every .ts is compiled and shipped; English's holds only its plural forms,
# so the entries and the summary have no English keys of their own.
shipped=$(cd "$root/translations" && ls tolvane_*.ts 2>/dev/null | sed 's/^tolvane_//; s/\.ts$//')
languages=$(grep -vx en <<<"$shipped" || true)

if [ ! -e "$metainfo" ]; then
    echo "FAIL metainfo is configured: no $metainfo (configure $build first)"
    exit 1
fi

suite="desktop files"
make_scratch

# Runs a command; it passes when it exits 0 and, with "quiet", says nothing,
# with "no-hints", gives no hint line (E:, W:, I: or P:, as appstreamcli does).
check() {
    local name=$1 mode=$2 out
    shift 2
    if out=$(timeout 60 "$@" 2>&1) && { [ "$mode" != quiet ] || [ -z "$out" ]; } \
            && { [ "$mode" != no-hints ] || ! grep -qE '^ *[EWIP]: ' <<<"$out"; }; then
        pass "$name"
    else
        fail "$name" "$out"
    fi
}
# Value of a key in the [Desktop Entry] group.
key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$2=//p" "$1" | head -n1; }

# desktop-file-validate exits 0 on warnings; a warning counts as a failure here.
check "launcher entry is valid" quiet desktop-file-validate "$launcher"
check "autostart entry is valid" quiet desktop-file-validate "$autostart"
check "metainfo is valid, pedantic hints too" no-hints appstreamcli validate --pedantic --no-net "$metainfo"

problems=""
[ "$(key "$launcher" Name)" = Tolvane ] || problems+="launcher Name is not Tolvane"$'\n'
[[ "$(key "$launcher" Categories)" == *Office\;*ProjectManagement\;* ]] \
    || problems+="launcher Categories lack Office;ProjectManagement;"$'\n'
for entry in "$launcher" "$autostart"; do
    [ "$(key "$entry" Icon)" = "$id" ] || problems+="$(basename "$entry"): Icon is not $id"$'\n'
done
grep -q "<id>$component</id>" "$metainfo" || problems+="metainfo id is not $component"$'\n'
# Each shipped language speaks in the menus and the software centre too.
for lang in $languages; do
    for entry in "$launcher" "$autostart"; do
        [ -n "$(key "$entry" "Comment\[$lang\]")" ] || problems+="$(basename "$entry"): no Comment[$lang]"$'\n'
    done
    [ -n "$(key "$autostart" "Name\[$lang\]")" ] || problems+="$(basename "$autostart"): no Name[$lang]"$'\n'
    [ -n "$(key "$launcher" "GenericName\[$lang\]")" ] || problems+="$(basename "$launcher"): no GenericName[$lang]"$'\n'
    grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || problems+="metainfo has no summary in $lang"$'\n'
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || problems+="metainfo launchable is not $id.desktop"$'\n'
# The project's version is the metadata's newest release: 1.0.0.0 is 1.0.0.
version=$(sed -n 's/^project(Tolvane VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt")
newest=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$newest" = "$version" ] \
    || problems+="metainfo's newest release is '$newest', not $version (project version)"$'\n'
if [ -z "$problems" ]; then pass "entries, icon and metadata agree"; else fail "entries, icon and metadata agree" "$problems"; fi

if out=$(python3 -c '
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
sys.exit(0 if root.tag == "{http://www.w3.org/2000/svg}svg" else "root element is " + root.tag)
' "$icon" 2>&1); then
    pass "icon is an SVG document"
else
    fail "icon is an SVG document" "$out"
fi

# The installed layout of a package: DESTDIR with the /usr prefix, so the
# logon entry must land in /etc, not in /usr/etc.
if [ -x "$build/bin/tolvane" ] && [ -x "$build/bin/dawnpost" ]; then
    stage="$tmp/stage"
    if out=$(DESTDIR="$stage" timeout 120 cmake --install "$build" --prefix /usr 2>&1); then
        missing=""
        for f in usr/bin/tolvane usr/bin/dawnpost \
                 "usr/share/applications/$id.desktop" \
                 "usr/share/icons/hicolor/scalable/apps/$id.svg" \
                 usr/share/man/man1/tolvane.1.gz usr/share/man/man1/dawnpost.1.gz \
                 usr/share/doc/tolvane/changelog.Debian.gz \
                 "usr/share/metainfo/$component.metainfo.xml" \
                 etc/xdg/autostart/org.tolvane.Dawnpost.desktop \
                 usr/libexec/tolvane/tolvane_sync.so \
                 usr/lib/systemd/user/dawnpost-remind.service usr/lib/systemd/user/dawnpost-remind.timer \
                 usr/lib/systemd/user/tolvane-sync.service; do
            [ -e "$stage/$f" ] || missing+="missing /$f"$'\n'
        done
        for lang in $shipped; do
            [ -s "$stage/usr/share/tolvane/translations/tolvane_$lang.qm" ] \
                || missing+="missing /usr/share/tolvane/translations/tolvane_$lang.qm"$'\n'
        done
        [ -e "$stage/usr/etc" ] && missing+="something was installed in /usr/etc"$'\n'
        # The PNG icons are rendered from the SVG at their own size.
        for size in 16 24 32 48 64 128 256; do
            png="usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
            if [ ! -e "$stage/$png" ]; then
                missing+="missing /$png (rendered by rsvg-convert, of librsvg2-bin, when it is there at configure time)"$'\n'
            elif ! file -b "$stage/$png" | grep -q "^PNG image data, $size x $size,"; then
                missing+="/$png: $(file -b "$stage/$png")"$'\n'
            fi
        done
        # The maintainer scripts enable the timer, not the installation.
        [ -e "$stage/etc/systemd" ] && missing+="something was installed in /etc/systemd"$'\n'
        if [ -z "$missing" ]; then pass "installation layout"; else fail "installation layout" "$missing"; fi
        # The user units as installed; verify looks for the programs and the
        # manual pages, so it is shown the staged ones: the services' copies
        # differ only by the stage's folder in front of ExecStart=.
        units="$tmp/units"
        mkdir -p "$units" "$tmp/units-runtime"
        chmod 700 "$tmp/units-runtime"
        cp "$stage/usr/lib/systemd/user/dawnpost-remind.timer" "$units/"
        for unit in dawnpost-remind.service tolvane-sync.service; do
            sed "s|^ExecStart=/|ExecStart=$stage/|" "$stage/usr/lib/systemd/user/$unit" >"$units/$unit"
        done
        check "user units pass systemd-analyze verify" quiet \
            env XDG_RUNTIME_DIR="$tmp/units-runtime" MANPATH="$stage/usr/share/man" \
            systemd-analyze --user verify "$units/dawnpost-remind.timer" "$units/dawnpost-remind.service" \
            "$units/tolvane-sync.service"
        check "installed tree is valid for AppStream" any appstreamcli validate-tree --no-net "$stage"
        # What a software centre's catalogue makes of the tree: the component
        # must find its launcher through the desktop id, and the icon with it.
        catalogue="$tmp/catalogue"
        if out=$(timeout 120 appstreamcli compose --no-color --origin=tolvane --result-root="$catalogue" \
                     --prefix=/usr "$stage" 2>&1) \
                && entry=$(zcat "$catalogue/usr/share/swcatalog/xml/tolvane.xml.gz") \
                && grep -q "<id>$component</id>" <<<"$entry" \
                && grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" <<<"$entry" \
                && grep -q "<icon type=\"stock\">$id</icon>" <<<"$entry" \
                && [ -e "$catalogue/usr/share/swcatalog/icons/tolvane/64x64/$component.png" ]; then
            pass "AppStream catalogue: $component with the launcher $id.desktop and its icon"
        else
            fail "AppStream catalogue: $component with the launcher $id.desktop and its icon" "$out"
        fi
    else
        fail "installation layout" "$out"
    fi

    # The package as users get it, written outside the build tree. Errors,
    # warnings and the informational tags that a build flag fixes fail.
    debs="$tmp/deb"
    if out=$(timeout 300 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$debs" 2>&1) \
            && deb=$(ls "$debs"/tolvane_*.deb 2>/dev/null) && [ -n "$deb" ]; then
        contents=$(dpkg-deb -c "$deb")
        in_deb=""
        for f in ./usr/lib/systemd/user/dawnpost-remind.service ./usr/lib/systemd/user/dawnpost-remind.timer \
                ./usr/lib/systemd/user/tolvane-sync.service; do
            grep -qF -- " $f" <<<"$contents" || in_deb+="the package lacks $f"$'\n'
        done
        grep -q " \./etc/systemd" <<<"$contents" && in_deb+="the package ships $(grep " \./etc/systemd" <<<"$contents")"$'\n'
        if [ -z "$in_deb" ]; then pass "the package holds the user units and no link of its own to them"; else
            fail "the package holds the user units and no link of its own to them" "$in_deb"; fi
        # Its maintainer scripts as dpkg runs them, on the unpacked package in
        # a root of its own (DPKG_ROOT, which Debian's helpers honour).
        root_dir="$tmp/dpkg-root"
        control="$tmp/dpkg-control"
        wants="$root_dir/etc/systemd/user/timers.target.wants/dawnpost-remind.timer"
        mask="$root_dir/etc/systemd/user/dawnpost-remind.timer"
        script() {
            DPKG_ROOT="$root_dir" DPKG_MAINTSCRIPT_PACKAGE=tolvane DPKG_MAINTSCRIPT_NAME="$1" \
                sh "$control/$1" "${@:2}" >>"$tmp/scripts.log" 2>&1
        }
        enabled() { [ "$(readlink "$wants")" = /usr/lib/systemd/user/dawnpost-remind.timer ]; }
        dpkg-deb -x "$deb" "$root_dir" && dpkg-deb -e "$deb" "$control"
        if script postinst configure && enabled && [ ! -e "$mask" ]; then
            pass "installing enables the timer for every user"
        else
            fail "installing enables the timer for every user" "$(cat "$tmp/scripts.log"; ls -lR "$root_dir/etc")"
        fi
        was_enabled=no
        enabled && was_enabled=yes
        systemctl --root="$root_dir" --global disable dawnpost-remind.timer >>"$tmp/scripts.log" 2>&1
        if [ "$was_enabled" = yes ] && [ ! -e "$wants" ] && script postinst configure "$(dpkg-deb -f "$deb" Version)" && [ ! -e "$wants" ] \
                && [ ! -L "$wants" ]; then
            pass "an administrator's systemctl --global disable survives an upgrade"
        else
            fail "an administrator's systemctl --global disable survives an upgrade" "$(cat "$tmp/scripts.log")"
        fi
        systemctl --root="$root_dir" --global enable dawnpost-remind.timer >>"$tmp/scripts.log" 2>&1
        script postinst configure "$(dpkg-deb -f "$deb" Version)"
        script prerm remove
        rm -f "$root_dir/usr/lib/systemd/user/dawnpost-remind."*
        if script postrm remove && [ "$(readlink "$mask")" = /dev/null ]; then
            pass "removal masks the timer that its link would still name"
        else
            fail "removal masks the timer that its link would still name" "$(cat "$tmp/scripts.log"; ls -lR "$root_dir/etc")"
        fi
        if script postrm purge && [ ! -e "$mask" ] && [ ! -L "$mask" ] && [ ! -L "$wants" ]; then
            pass "purge leaves no link of the timer"
        else
            fail "purge leaves no link of the timer" "$(cat "$tmp/scripts.log"; ls -lR "$root_dir/etc")"
        fi
        absent=""
        for lang in $shipped; do
            grep -q " \./usr/share/tolvane/translations/tolvane_$lang\.qm$" <<<"$contents" \
                || absent+="tolvane_$lang.qm "
        done
        if [ -z "$absent" ] && [ -n "$shipped" ]; then
            pass "package ships the translations: $(echo $shipped)"
        else
            fail "package ships the translations: $(echo $shipped)" "not in $(basename "$deb"): ${absent:-no languages found}"
        fi
        depends=$(dpkg-deb -f "$deb" Depends)
        if grep -qE '(^|, )fonts-liberation(,|$| )' <<<"$depends"; then
            pass "the package depends on the font its captions are measured in"
        else
            fail "the package depends on the font its captions are measured in" "Depends: $depends"
        fi
        # The sync's module is loaded at run time, but it is in the package:
        # what it links must come with it.
        needs=""
        for lib in libQt6Network:libqt6network6 libqt6keychain:libqt6keychain1 libical:libical3; do
            if ldd "$build/bin/tolvane_sync.so" | grep -q "${lib%%:*}" \
                    && ! grep -qE "(^|, )${lib#*:}(,|$| )" <<<"$depends"; then
                needs+="${lib#*:} "
            fi
        done
        if [ -z "$needs" ]; then
            pass "the package depends on what the sync module links"
        else
            fail "the package depends on what the sync module links" "missing $needs in Depends: $depends"
        fi
        # lintian's own remarks (running as root) go to stderr, apart from the tags.
        tags=$(timeout 300 lintian --display-info --pedantic --show-overrides --tag-display-limit 0 "$deb" \
               2>"$tmp/lintian.err")
        status=$?
        count() { grep -c "^$1: " <<<"$tags"; }
        echo "lintian $(basename "$deb"): $(count E) errors, $(count W) warnings, $(count I) info," \
             "$(count P) pedantic, $(count O) overridden"
        [ -n "$tags" ] && sed 's/^/    /' <<<"$tags"
        flagged=$(grep -E "^[EW]: |^I: [^ ]+ (hardening-|binary-has-unneeded-section)" <<<"$tags")
        if [ "$status" -le 2 ] && [ -z "$flagged" ] && ! grep -q "^[EW]: " <<<"$tags"; then
            pass "lintian: no errors, no warnings, no hardening or strip tags"
        else
            fail "lintian: no errors, no warnings, no hardening or strip tags" \
                "exit status $status"$'\n'"$flagged"$'\n'"$(cat "$tmp/lintian.err")"
        fi
    else
        fail "the Debian package builds" "$out"
    fi
else
    echo "SKIP installation layout and package: $build/bin has no tolvane and dawnpost"
fi

finish
