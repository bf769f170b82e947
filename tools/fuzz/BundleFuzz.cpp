// Fuzz target of the asset bundle reader: any bytes must give a directory that keeps every promise of the
// format, or an empty one with a reason. Each input is read twice, as it is and sealed (its size and
// checksum fields made right), so that mutations reach the directory behind the checksum. A directory that
// reads but does not survive being written and read again is a crash too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "sdk/UtilsBundleFormat.h"

namespace {

namespace Bundle = Nubrisk::Utils::BundleFormat;

volatile size_t sink;  // keeps the optimiser from dropping the work

void Check(bool promise) {
    if (!promise) std::abort();
}

std::vector<uint8_t> Sealed(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() < Bundle::HEADER_SIZE) return file;
    std::memcpy(file.data(), "ZPBUNDLE", 8);
    file[8] = 1;
    file[9] = 0;
    for (int i = 0; i < 4; ++i) file[12 + i] = static_cast<uint8_t>(file.size() >> (8 * i));
    unsigned int length = 0;
    EVP_Digest(file.data() + Bundle::HEADER_SIZE, file.size() - Bundle::HEADER_SIZE, file.data() + 16,
               &length, EVP_sha256(), nullptr);
    return file;
}

void ReadAndCheck(std::span<const uint8_t> file) {
    std::string error = "unset";
    const std::vector<Bundle::Entry> entries = Bundle::ReadDirectory(file, &error);
    if (entries.empty()) {
        Check(!error.empty() && error != "unset");
        return;
    }
    Check(error.empty());
    Check(entries.size() <= Bundle::MAX_ASSETS);
    std::set<std::string> names;
    std::vector<Bundle::Asset> assets;
    for (const Bundle::Entry& e : entries) {
        Check(!e.name.empty() && e.name.size() <= 255 && e.name == Bundle::LowerName(e.name));
        Check(names.insert(e.name).second);
        Check(e.offset >= Bundle::HEADER_SIZE && static_cast<uint64_t>(e.offset) + e.size <= file.size());
        assets.push_back({e.kind, e.name, e.faceIndex,
                          std::vector<uint8_t>(file.begin() + e.offset, file.begin() + e.offset + e.size)});
    }
    const std::vector<uint8_t> again = Bundle::Write(assets, &error);
    Check(!again.empty());
    const std::vector<Bundle::Entry> reread = Bundle::ReadDirectory(again, &error);
    Check(reread.size() == entries.size());
    for (size_t i = 0; i < reread.size(); ++i) {
        const Bundle::Entry& e = reread[i];
        Check(e.kind == entries[i].kind && e.name == entries[i].name && e.faceIndex == entries[i].faceIndex);
        Check(e.size == entries[i].size &&
              std::memcmp(again.data() + e.offset, file.data() + entries[i].offset, e.size) == 0);
    }
    sink = again.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAndCheck({data, size});
    const std::vector<uint8_t> sealed = Sealed(data, size);
    ReadAndCheck(sealed);
    return 0;
}
