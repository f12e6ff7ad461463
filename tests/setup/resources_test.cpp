// The settings tool's resources: every path the tools name is there and
// loads, the dot tile is the 4 x 4 tile, and the theme and Qt's Chinese
// catalogue are carried.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

TEST(Resources, EveryNamedPictureLoads)
{
    const QIcon icon(QStringLiteral(":/new/prefix1/pic/oemSetup.ico"));
    // Beyond loading, the icon must carry both a 16 and a 32 pixel size.
    EXPECT_FALSE(icon.availableSizes().isEmpty());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    for (const char *path : {":/new/prefix1/pic/QZP749D.PNG", ":/new/prefix1/pic/MORV-LOG.PNG",
                             ":/new/prefix1/fileprint.png", ":/theme/images/check.png",
                             ":/theme/images/arrow-down.png", ":/theme/images/radio.png"}) {
        // QImage from a resource path is null when the path is missing or the data cannot be
        // decoded.
        const QImage image(QString::fromLatin1(path));
        EXPECT_FALSE(image.isNull()) << path;
    }
}

TEST(Resources, TheDotTileIsFourByFour)
{
    const QImage dot(QStringLiteral(":/new/prefix1/dot.png"));
    ASSERT_FALSE(dot.isNull());
    EXPECT_EQ(dot.size(), QSize(4, 4));
}

TEST(Resources, ThemeAndChineseCatalogueAreCarried)
{
    QFile style(QStringLiteral(":/theme/style.qss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    const QByteArray css = style.readAll();
    // The style sheet must name each theme image by its resource path; a renamed image would break
    // the theme silently.
    for (const char *image : {":/theme/images/check.png", ":/theme/images/arrow-down.png", ":/theme/images/radio.png"})
        EXPECT_TRUE(css.contains(image)) << image;
    QTranslator qt;
    ASSERT_TRUE(qt.load(QStringLiteral(":/translations/qtbase_zh_CN.qm")));
    // Translating one Qt string shows the catalogue holds Chinese texts, not just a loadable file.
    EXPECT_EQ(qt.translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}

}  // namespace
