// Scenarios through the private scheduler to an emulated USB printer: CUPS's
// own usb backend on the emulated bus (its wrapper puts it under the
// umockdev preload), real libusb against the printer of printersim/usb.
// Each job costs the stock backend some seconds at its end (its read
// thread), so this home runs few jobs.
#include "usb_bus.h"

#include "cups_rig.h"
#include "faults.h"
#include "job_checks.h"
#include "preload.h"
#include "printer_identity.h"
#include "printer_model.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace faults {

namespace {

using printersim::usb::DeviceDescription;
using printersim::usb::UsbBehaviour;

// The dialogue's bounded waits as on TCP (below 5 s at the scheduler's
// clock), the backend's wait for its read thread (about 8 s) and for a
// printer that is gone and comes back, and the chain.
constexpr double kUsbBoundSeconds = 60.0;

void unplugMidExchange(int runs, std::mt19937_64 &random, const std::function<void(const Failures &)> &report)
{
    printersim::usb::EmulatedUsbBus bus;
    const int id = bus.plug(DeviceDescription::printer(*printersim::usb::productIdOf("QZP7494DN")));
    e2e::CupsSetup setup;
    setup.ppds = {PPD_DIR "/QZP749.ppd"};
    setup.usbPreload = printersim::usb::preloadVariable();
    setup.environment = {"UMOCKDEV_DIR=" + bus.rootDir()};
    CupsRig rig(setup);
    std::string why;
    const std::string uri = "usb://MORV/QZP7494DN?serial=" + bus.device(id).serialNumber;
    if (!rig.start(why) || !rig.addQueue("q749usb", uri, "morv/QZP749.ppd", why))
        return report({"set-up: " + why.substr(0, 200)});
    printersim::PrinterModel &model = bus.model(id);
    // Two jobs per run: the one that loses its printer, and the next one.
    for (int i = 0; i < runs && 2 * i + 1 < kJobsPerRig; ++i) {
        // The printer is pulled out right after the host's write that
        // follows its k-th command: inside the lock, the job's start, a
        // page header or a plane's exchanges.
        const long point = pick(random, 1, 40);
        const size_t from = model.commands().size();
        Failures f;
        const int job = rig.print("q749usb", {}, why);
        if (job <= 0) {
            report({"lp failed: " + why.substr(0, 120)});
            continue;
        }
        std::string what = "unplugged after command " + std::to_string(point);
        bool pulledOut = false;
        if (eventually([&] { return model.commands().size() >= from + static_cast<size_t>(point); }, 60.0)) {
            pulledOut = true;
            UsbBehaviour pulled = bus.behaviour(id);
            pulled.unplugAfterWrite = true;
            bus.setBehaviour(id, pulled);
            eventually([&] { return !bus.isPlugged(id); }, 10.0);
            bus.settle();
            // Back in a moment, as a user plugs the cable in again.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            pulled.unplugAfterWrite = false;
            bus.setBehaviour(id, pulled);
            if (!bus.isPlugged(id))
                bus.replug(id);
        } else {
            what = "job done before command " + std::to_string(point);
        }
        rig.awaitEnd(job, kUsbBoundSeconds, f);
        auto since = [&] {
            const std::vector<std::string> all = model.commands();
            return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
        };
        eventually([&] { return printerUnlocked(since()); }, 3.0);
        // A job that lost its printer cannot reach it any more: its
        // "UnlockPrinter?" dies with the usb backend, and the printer keeps
        // the lock of this computer.  What must hold is that the printer is
        // not lost to it: the next job of this computer, on the printer
        // plugged in again, locks it, prints and releases it (checked
        // below, with the printer's lock).  A job that ended before the
        // cable was pulled is checked in full.
        if (pulledOut)
            checkNothingLeft(f, job, rig.cups().printFilesDir(), std::to_string(job));
        else
            checkLeftovers(f, since(), job, rig.cups().printFilesDir(), std::to_string(job));
        // The printer back on the bus takes the next job of this computer.
        const size_t nextFrom = model.commands().size();
        const int next = rig.print("q749usb", {}, why);
        if (next <= 0) {
            f.push_back("next job: lp failed: " + why.substr(0, 120));
        } else {
            Failures g;
            if (rig.awaitEnd(next, kUsbBoundSeconds, g) != IPP_JSTATE_COMPLETED)
                g.push_back("not completed");
            const std::vector<std::string> all = model.commands();
            checkLeftovers(g, std::vector<std::string>(all.begin() + static_cast<long>(nextFrom), all.end()), next,
                           rig.cups().printFilesDir(), std::to_string(next));
            for (const std::string &s : g)
                f.push_back("next job: " + s);
        }
        for (std::string &s : f)
            s = what + ": " + s;
        report(f);
    }
}

}  // namespace

std::vector<Scenario> usbScenarios()
{
    return {{"usb-unplug", "cupsd/usb", 1, 3, unplugMidExchange}};
}

}  // namespace faults
