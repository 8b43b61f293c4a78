#!/usr/bin/awk -f
# The results table of benchmarks/run.sh from the RESULT and FLAG lines of the parts (see
# common.sh): one row per figure (median of the rounds, the peer's, their ratio and the peer's
# spread), each round's values of both under it, then every doubt about the run. Set limit to
# the spread (percent of the median) above which a peer is NOISY.
#
#   table.awk -v limit=10 results.txt
BEGIN {
    FS = "\t"
    printf "%-62s %16s %30s %6s %8s\n", "figure", "Quorvex", "peer", "ratio", "spread"
}

# The spread of the values in text (space-separated): (largest - smallest) / median, in percent;
# -1 for fewer than two values.
function spread_of(text,    v, n, i, j, t, median) {
    n = split(text, v, " ")
    if (n < 2)
        return -1
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) {
            t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
        }
    median = v[int((n + 1) / 2)]
    return median > 0 ? 100 * (v[n] - v[1]) / median : -1
}

$1 == "FLAG" {
    flags[++flagged] = $2
    next
}

$1 == "RESULT" {
    unit = ($6 == "") ? "" : " " $6
    peer = ($4 == "-") ? "" : $4 ": " $5 unit
    ratio = ($4 != "-" && $5 + 0 > 0) ? sprintf("%.2f", $3 / $5) : ""
    s = spread_of($8)
    spread = (s < 0) ? "" : sprintf("%.0f%%", s)
    if (s > limit) {
        spread = spread " NOISY"
        flags[++flagged] = $2 ": " $4 " spread " sprintf("%.0f%%", s) " between its rounds (" $8 ")"
    }
    printf "%-62s %16s %30s %6s %8s\n", $2, $3 unit, peer, ratio, spread
    if ($7 != "" || $8 != "")
        printf "%-62s %16s %30s\n", "    each round", $7, $8
}

END {
    if (flagged) {
        print ""
        print "== NOISY: the peer had a bad run; measure again before comparing these ratios"
        for (i = 1; i <= flagged; i++)
            print "   " flags[i]
    }
}
