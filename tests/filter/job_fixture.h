// A print job of one filter build against the simulated printer: a private
// base directory (bin/ with the state files, tmp/printfiles/), a unique job
// id, the converter's side of the hand-off channel and the backend bench.
#pragma once

#include "backend_bench.h"
#include "printer_model.h"
#include "test_converter.h"

#include <memory>
#include <string>
#include <vector>

struct JobFixture {
    explicit JobFixture(const std::string &model = "749d");
    ~JobFixture();

    // Pages with distinct contents; sizes in bytes.
    void pages(int n, size_t blackBytes = 300, size_t redBytes = 120);
    static std::string planeBytes(int page, int plane, size_t n);

    // Starts converter and filter (converter first unless `filterFirst`).
    void start(bool filterFirst = false);
    // Waits for the filter; returns its exit status.
    int finish(double seconds = 60.0);
    int runJob(bool filterFirst = false) { start(filterFirst); return finish(); }

    std::string readBin(const std::string &name) const;
    void writeBin(const std::string &name, const std::string &content) const;
    bool ipcLeft() const;
    std::vector<std::string> printFiles() const;   // names left in tmp/printfiles/
    bool hasMessage(const std::string &line) const; // a stderr line, "\n" included
    bool hasMessageStartingWith(const std::string &prefix) const;  // e.g. "ERROR:", "PAGE:"
    std::vector<std::string> commandsFrom(const std::string &first) const;

    std::string model;
    std::string base, bin, printDir;
    std::string jobId;
    printersim::PrinterModel printer;
    printersim::BackendBench bench{printer};
    printersim::FilterRun run;
    printersim::ConverterPlan plan;
    std::unique_ptr<printersim::TestConverter> converter;
};

std::string uniqueJobId();
