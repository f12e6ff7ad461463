#!/bin/sh
# check_help_documents.sh HELP.pdf SHEET.pdf: the two help documents have
# their pages and sizes, embed the Chinese font, and carry the texts a
# reader looks for.
set -eu
help=$1
sheet=$2
fail=0
check() {  # description, command...
    what=$1; shift
    if ! "$@" >/dev/null 2>&1; then
        echo "FAIL: $what" >&2
        fail=1
    fi
}
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

check "user guide has at least 3 pages" test "$(pages "$help")" -ge 3
check "user guide is on A4" sh -c "pdfinfo '$help' | grep -q 'Page size:.*(A4)'"
check "user guide embeds the Chinese font" sh -c "pdffonts '$help' | grep WenQuanYi | grep -q ' yes '"
text=$(pdftotext -enc UTF-8 "$help" -)
for word in 安装驱动 添加打印队列 状态监控程序 双面打印 指纹管理 精度校准 水印设置 "IP 设置" 6391 QZP749D_MarginAdjustment.pdf; do
    case "$text" in
    *"$word"*) ;;
    *) echo "FAIL: user guide lacks \"$word\"" >&2; fail=1 ;;
    esac
done

check "sample sheet has 3 pages" test "$(pages "$sheet")" -eq 3
sizes=$(pdfinfo -f 1 -l 3 "$sheet" | sed -n 's/^Page *[0-9]* size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1x\2/p' | tr '\n' ' ')
# A4 210 x 297, B5 (JIS) 182 x 257, 16K 195 x 270 mm, in points.
check "sample sheet pages are A4, B5 and 16K ($sizes)" test "$sizes" = "595x842 516x729 553x765 "
check "sample sheet embeds the Chinese font" sh -c "pdffonts '$sheet' | grep WenQuanYi | grep -q ' yes '"
text=$(pdftotext -enc UTF-8 "$sheet" -)
for word in 红黑套准校准样张 A4 B5 16K 横向游标 纵向游标 如何读取 "0.9 毫米"; do
    case "$text" in
    *"$word"*) ;;
    *) echo "FAIL: sample sheet lacks \"$word\"" >&2; fail=1 ;;
    esac
done
[ $fail -eq 0 ] && echo "help documents OK"
exit $fail
