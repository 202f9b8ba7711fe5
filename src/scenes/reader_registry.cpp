#include "scenes/reader_registry.h"

namespace scenes {

const ReaderRegistry& Readers() {
    static const ReaderRegistry registry = [] {
        ReaderRegistry r;
        AddPlatformReaders(r);
        AddProfileReaders(r);
        AddMachineReaders(r);
        AddLobbyReaders(r);
        AddAdsReaders(r);
        return r;
    }();
    return registry;
}

}  // namespace scenes
