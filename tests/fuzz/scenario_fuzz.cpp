// Fuzzes the scenario file reader: every input is read or refused with a message, never converted with
// undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/scenario/scenario.hpp"
#include "tests/fuzz/fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pellomar_fuzz::ScratchFolder folder{"pellomar-scenario-fuzz"};
    const auto file = folder.write("input.scn", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        pm::parse_scenario(file);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
