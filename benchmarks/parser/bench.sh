#!/bin/sh
# The MIME parser against GMime 3: every message of the corpus parsed and every leaf part decoded,
# from files and in memory, without the database; the peak memory of the Message Driver's step
# over a message with a 200 MB attachment (parse, decode, body files and rows on SQLite); and the
# peak memory of the Rule Engine over a message with a 288 MB text part that an instruction's
# body keyword matches (the body test and the "PRN: " subject prefix).
#
# The relay reads its messages in the form the fetchers store them (CR LF lines, stuffed, with
# the end line), so the corpus is written once in that form for it; GMime reads the corpus as it
# is. Both decode every leaf part into memory.
set -eu
. "$QV_TOP/benchmarks/lib/common.sh"

bin=$QV_BUILD/bin
stored=$QV_WORK/stored
install=$QV_WORK/install
mkdir -p "$stored" "$install"

# The relay's settings of its own: the installation folder (where body files go) in a registry
# file of this work folder.
export QUORVEX_REGISTRY=$QV_WORK/registry.reg
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n"Install Directory"="%s"\n' "$install" \
    >"$QUORVEX_REGISTRY"

echo "Writing the stored form of $QV_COUNT messages"
"$bin/parser_bench" store "$QV_CORPUS" "$QV_COUNT" "$stored"

# measure PROGRAM MODE DIR: the rates (messages per second) of QV_ROUNDS runs, in order.
measure() {
    _rates=
    _round=0
    while [ "$_round" -lt "$QV_ROUNDS" ]; do
        _line=$("$1" "$2" "$3" "$QV_COUNT")
        echo "$1 $2: $_line" >&2
        _seconds=$(printf '%s\n' "$_line" | sed 's/.*seconds=\([0-9.]*\).*/\1/')
        _rates="$_rates $(rate "$QV_COUNT" "$_seconds")"
        _round=$((_round + 1))
    done
    echo $_rates
}

for mode in files memory; do
    relay_runs=$(measure "$bin/parser_bench" "$mode" "$stored")
    peer_runs=$(measure "$bin/gmime_parse_bench" "$mode" "$QV_CORPUS")
    # shellcheck disable=SC2086
    relay=$(median $relay_runs)
    # shellcheck disable=SC2086
    peer=$(median $peer_runs)
    if [ "$mode" = files ]; then
        figure="parse + decode every leaf, from files"
    else
        figure="parse + decode every leaf, in memory"
    fi
    report "$figure" "$relay" "GMime 3" "$peer" "msgs/s" "$relay_runs" "$peer_runs"
done

# One message with a 200 MB attachment through the Message Driver's step on a SQLite store.
echo "Writing a message with a 200 MB attachment"
big=$QV_WORK/attachment.msg
"$bin/parser_attachment_rss" write "$big" 200
db=$QV_WORK/quorvex.db
rm -f "$db"
sqlite3 "$db" <"$QV_TOP/mailstore/schema/sqlite.sql"
export ODBCINI=$QV_WORK/odbc.ini
printf '[Quorvex]\nDriver=SQLite3\nDatabase=%s\nFKSupport=1\nTimeout=60000\n' "$db" >"$ODBCINI"
line=$("$bin/parser_attachment_rss" run "$big" "$install")
echo "parser_attachment_rss: $line"
peak=$(printf '%s\n' "$line" | sed 's/.*peak_rss_mb=\([0-9.]*\).*/\1/')
report "peak RSS parsing a 200 MB attachment" "$peak" "-" "-" "MB"
rm -rf "$big" "$install/Messages"

# One message with a 288 MB text part through the Rule Engine: its body test reads the whole
# part, and its match puts "PRN: " before the subject of the 288 MB message file.
echo "Writing a message with a 288 MB text part"
text=$QV_WORK/text.msg
"$bin/parser_attachment_rss" write-text "$text" 288
rm -f "$db"
sqlite3 "$db" <"$QV_TOP/mailstore/schema/sqlite.sql"
"$bin/parser_attachment_rss" run "$text" "$install"
line=$("$bin/parser_attachment_rss" rules "$install" "$bin/libPrintPlanner.so")
echo "parser_attachment_rss rules: $line"
marked=$(sqlite3 "$db" 'SELECT COUNT(*) FROM Message WHERE state = 3')
[ "$marked" -eq 1 ] || { echo "the instruction did not match the message" >&2; exit 1; }
head -c 4096 "$(sqlite3 "$db" 'SELECT data FROM Message')" | grep -q '^Subject: PRN: ' ||
    { echo "the subject has no prefix" >&2; exit 1; }
peak=$(printf '%s\n' "$line" | sed 's/.*peak_rss_mb=\([0-9.]*\).*/\1/')
report "peak RSS of the rule engine on a 288 MB text message" "$peak" "-" "-" "MB"
rm -rf "$text" "$install/Messages"
