// The address conversions, edge by edge.
#include "qt_printers.h"
#include "utils.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(static_cast<char>(b));
    return out;
}

TEST(Utils, HexToStrWritesLowerCasePairsSeparatedByBlanks)
{
    struct Case { QByteArray in; const char *out; };
    const Case cases[] = {
        {bytes({0xC0, 0xA8, 0x01, 0xA0}), "c0 a8 01 a0"},
        {bytes({0x0F}), "0f"},
        {bytes({0xA0}), "a0"},
        {bytes({0x00, 0xFF}), "00 ff"},
        {QByteArray(), ""},
    };
    Utils u;
    for (const Case &c : cases)
        EXPECT_EQ(u.HexToStr(c.in), QString::fromLatin1(c.out)) << c.out;
}

TEST(Utils, ConvertHexCharTakesBothCasesAndRefusesTheRest)
{
    Utils u;
    const char *digits = "0123456789";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(u.ConvertHexChar(digits[i]), i);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(u.ConvertHexChar(static_cast<char>('A' + i)), 10 + i);
        EXPECT_EQ(u.ConvertHexChar(static_cast<char>('a' + i)), 10 + i);
    }
    for (char c : {'g', 'G', ' ', '\0', '/', ':', '@', '`', static_cast<char>(0xC0)})
        EXPECT_EQ(u.ConvertHexChar(c), -1) << int(c);
}

TEST(Utils, HexStrToByteArrayTable)
{
    struct Case { const char *in; QByteArray out; };
    const Case cases[] = {
        {"c0a801a0", bytes({0xC0, 0xA8, 0x01, 0xA0})},
        {"C0 A8 01 A0", bytes({0xC0, 0xA8, 0x01, 0xA0})},
        {"", QByteArray()},
        {"1", QByteArray()},                        // a lone digit pairs with NUL
        {"123", bytes({0x12})},
        {"zz00", QByteArray()},
        {"00zz", bytes({0x00})},
        {"c0 a", bytes({0xC0})},                    // a blank inside a pair ends it
        {"c 0a8", QByteArray()},
        {"   ff", bytes({0xFF})},
        {"c0a801a0ffffff00c0a80101", bytes({0xC0, 0xA8, 0x01, 0xA0, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01})},
        // More than 24 positions: only the first twelve pairs count.
        {"c0a801a0ffffff00c0a80101abcdef", bytes({0xC0, 0xA8, 0x01, 0xA0, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01})},
        // Blanks take positions too: the step at position 24 never comes.
        {"01 02 03 04 05 06 07 08 09", bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        // A pair may begin at position 23 and end at 24.
        {"                       ab", bytes({0xAB})},
        {"                        ab", QByteArray()},
    };
    Utils u;
    for (const Case &c : cases)
        EXPECT_EQ(u.HexStrToByteArray(QString::fromLatin1(c.in)), c.out) << '"' << c.in << '"';
}

TEST(Utils, HexStrToByteArrayReadsCharactersBeyondLatin1AsNul)
{
    Utils u;
    EXPECT_EQ(u.HexStrToByteArray(QString::fromUtf8("ab\u0661\u0662cd")), bytes({0xAB}));
    EXPECT_EQ(u.HexStrToByteArray(QString::fromUtf8("ab\u00e9f")), bytes({0xAB}));
}

TEST(Utils, StringToHenStrTable)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"192.168.1.160", "c0a801a0"},
        {"255.255.255.0", "ffffff00"},
        {"10.0.0.1", "0a000001"},
        {"1.2.3", "010203"},
        {"", "00"},
        {"256.1.1.1", "0100010101"},
        {"1..2", "010002"},              // an empty part counts as 0
        {"1.2.3.", "01020300"},
        {"x.1.1.1", "00010101"},         // so does one that is no number
        {"-10.0.0.0", "-a000000"},       // even length: no leading zero
        {"-1.0.0.0", "-1000000"},
        {"-100.0.0.0", "0-64000000"},    // odd length: one leading zero
        {"4096.0.0.0", "1000000000"},
    };
    Utils u;
    for (const Case &c : cases)
        EXPECT_EQ(u.StringToHenStr(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

}  // namespace
