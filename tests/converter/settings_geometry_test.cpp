// The converter's reading of the job options and the plane sizes it makes:
// they must agree with what the filter of each model announces.
#include "job_settings.h"
#include "page_geometry.h"

#include <gtest/gtest.h>

#include <string>

using namespace converter;

TEST(JobSettings, ResolutionChoiceFollowsTheFilterRules)
{
    struct Row {
        const char *model, *resolution, *colourMode, *watermark;
        int choice;
        bool colour, watermarkOn;
    };
    // For QZP749D the expected choices are 600dpi 0, 1200dpi 1, 1200*600dpi 2, 300dpi 3 and 200dpi
    // 4. A watermark or a black-only colour mode gives 0 instead, as do a missing or unlisted
    // resolution.
    const Row rows[] = {
        {"QZP749D", "600dpi", "CMColor", "None", 0, true, false},
        {"QZP749D", "1200dpi", "CMColor", "None", 1, true, false},
        {"QZP749D", "1200*600dpi", "CMColor", "None", 2, true, false},
        {"QZP749D", "300dpi", "CMColor", "None", 3, true, false},
        {"QZP749D", "200dpi", "CMColor", "None", 4, true, false},
        {"QZP749D", "300dpi", "Green", nullptr, 3, true, false},
        {"QZP749D", "300dpi", "CMColor", "UserDesigned", 0, true, true},   // watermark: 600x600
        {"QZP749D", "200dpi", "CMColor", "UserDesigned", 0, true, true},
        {"QZP749D", "300dpi", "CMBW", "None", 0, false, false},           // black only: 600x600
        {"QZP749D", "200dpi", "Other", "None", 0, false, false},
        {"QZP749D", "200dpi", nullptr, nullptr, 4, true, false},          // no colour mode: colour
        {"QZP749D", "150dpi", "CMColor", "None", 0, true, false},
        {"QZP749D", nullptr, "CMColor", "None", 0, true, false},
        {"QZP847D", "600dpi", "CMColor", "None", 0, true, false},
        {"QZP847D", "1200*600dpi", "CMColor", "None", 2, true, false},
        {"QZP847D", "1200dpi", "CMColor", "None", 0, true, false},          // logged as 1200, printed 600
        {"QZP847D", "300dpi", "CMColor", "None", 0, true, false},
        {"QZP847D", "200dpi", "CMBW", "UserDesigned", 0, false, true},
        {nullptr, "1200dpi", "CMColor", "None", 1, true, false},            // no model: QZP749D
    };
    for (const Row &r : rows) {
        // settingsFrom takes the model, resolution, colour mode and watermark options, each
        // possibly null. Here "Green" and a missing colour mode count as colour, while "CMBW" and
        // "Other" do not.
        const JobSettings s = settingsFrom({r.model, r.resolution, r.colourMode, r.watermark});
        // "-" stands for an absent option in failure messages.
        const std::string what = std::string(r.model ? r.model : "-") + " " + (r.resolution ? r.resolution : "-")
                                 + " " + (r.colourMode ? r.colourMode : "-") + " " + (r.watermark ? r.watermark : "-");
        EXPECT_EQ(s.resolutionChoice, r.choice) << what;
        EXPECT_EQ(s.colour, r.colour) << what;
        EXPECT_EQ(s.watermark, r.watermarkOn) << what;
    }
}

TEST(JobSettings, ReadsTheQueuePpdAndTheJobOptions)
{
    const std::string dir = PPD_DIR;
    JobSettings s;
    std::string why;
    // With no job options, the PPD defaults apply: A4 at 595 x 842 pt, choice 0, colour and no
    // watermark.
    ASSERT_TRUE(readJobSettings((dir + "/QZP749.ppd").c_str(), "", s, why)) << why;
    EXPECT_EQ(s.model, Model::QZP749D);
    EXPECT_EQ(s.pageSize, "A4");
    EXPECT_DOUBLE_EQ(s.pageWidthPt, 595);
    EXPECT_DOUBLE_EQ(s.pageLengthPt, 842);
    EXPECT_EQ(s.resolutionChoice, 0);
    EXPECT_TRUE(s.colour);
    EXPECT_FALSE(s.watermark);

    // Job options override the defaults. 300dpi still gives choice 0 here, because black-only
    // printing and the watermark force it.
    ASSERT_TRUE(readJobSettings((dir + "/QZP749.ppd").c_str(),
                                "PageSize=B5 Resolution=300dpi ARCMode=CMBW WatermarkOptions=UserDesigned", s, why));
    EXPECT_EQ(s.pageSize, "B5");
    EXPECT_EQ(s.resolutionChoice, 0);
    EXPECT_FALSE(s.colour);
    EXPECT_TRUE(s.watermark);

    // The media option also sets the page size.
    ASSERT_TRUE(readJobSettings((dir + "/QZP847.ppd").c_str(), "media=A5", s, why));
    EXPECT_EQ(s.model, Model::QZP847D);
    EXPECT_EQ(s.pageSize, "A5");

    // A failed read must give a reason that mentions the PPD; a null PPD path also fails.
    EXPECT_FALSE(readJobSettings((dir + "/missing.ppd").c_str(), "", s, why));
    EXPECT_NE(why.find("PPD"), std::string::npos);
    EXPECT_FALSE(readJobSettings(nullptr, "", s, why));
}

TEST(PageGeometry, AnnouncedSizesOfBothModels)
{
    struct Row {
        Model model;
        const char *size;
        int choice;
        int width, height, dpi;
    };
    // These are the pixel sizes each model's filter announces. Choice 1 doubles both sides (A4
    // 4960 x 7016 becomes 9920 x 14032), and choice 2 keeps the 600 dpi size. QZP847D's sizes
    // differ from QZP749D's, e.g. 7008 rather than 7016 for A4 height.
    const Row rows[] = {
        {Model::QZP749D, "A4", 0, 4960, 7016, 600},
        {Model::QZP749D, "A4", 1, 9920, 14032, 1200},
        {Model::QZP749D, "A4", 2, 4960, 7016, 600},
        {Model::QZP749D, "A4", 3, 2480, 3580, 300},
        {Model::QZP749D, "A4", 4, 1632, 2268, 200},
        {Model::QZP749D, "B5", 0, 4300, 6070, 600},
        {Model::QZP749D, "B5", 4, 1408, 1964, 200},
        {Model::QZP749D, "C16K", 1, 9152, 12716, 1200},
        {Model::QZP749D, "C16K", 3, 2288, 3179, 300},
        {Model::QZP847D, "A4", 0, 4960, 7008, 600},
        {Model::QZP847D, "A4", 2, 4960, 7008, 600},
        {Model::QZP847D, "A5", 0, 3488, 4960, 600},
        {Model::QZP847D, "A6", 0, 2464, 3488, 600},
        {Model::QZP847D, "B5", 0, 4288, 6048, 600},
        {Model::QZP847D, "B6", 0, 3008, 4288, 600},
        {Model::QZP847D, "Letter", 0, 5088, 6592, 600},
        {Model::QZP847D, "C16K", 0, 4576, 6368, 600},
        {Model::QZP847D, "32K", 0, 3168, 4576, 600},
        {Model::QZP847D, "32K", 1, 6336, 9152, 1200},
    };
    for (const Row &r : rows) {
        JobSettings s;
        s.model = r.model;
        s.pageSize = r.size;
        s.resolutionChoice = r.choice;
        s.pageWidthPt = 1;   // ignored for announced sizes
        s.pageLengthPt = 1;
        const PageGeometry g = pageGeometry(s);
        const std::string what = std::string(r.size) + " choice " + std::to_string(r.choice);
        // announced marks a size taken from the model's table rather than from the paper.
        EXPECT_TRUE(g.announced) << what;
        EXPECT_EQ(g.width, r.width) << what;
        EXPECT_EQ(g.height, r.height) << what;
        EXPECT_EQ(g.dpiX, r.dpi) << what;
        EXPECT_EQ(g.dpiY, r.dpi) << what;
    }
}

TEST(PageGeometry, SizesWithoutAnnouncementFollowThePaper)
{
    struct Row {
        Model model;
        const char *size;
        int choice;
    };
    // Sizes the model's filter announces no width and height for.
    const Row rows[] = {
        {Model::QZP749D, "Letter", 0},
        {Model::QZP749D, "A5", 1},
        {Model::QZP847D, "A4", 3},
        {Model::QZP847D, "Custom.100x200", 0},
    };
    for (const Row &r : rows) {
        JobSettings s;
        s.model = r.model;
        s.pageSize = r.size;
        s.resolutionChoice = r.choice;
        s.pageWidthPt = 612;
        s.pageLengthPt = 792;
        const PageGeometry g = pageGeometry(s);
        EXPECT_FALSE(g.announced) << r.size;
        // Unannounced sizes are the paper in points times dpi/72. E.g. 612 x 792 pt at 600 dpi
        // gives 5100 x 6600.
        EXPECT_EQ(g.width, 612 * g.dpiX / 72) << r.size;
        EXPECT_EQ(g.height, 792 * g.dpiY / 72) << r.size;
    }
}
