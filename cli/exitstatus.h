#pragma once

namespace mirelo::cli {

// The exit status of mirelo-cli; scripts test these numbers.
enum ExitStatus : int
{
    exitSuccess = 0,
    // A kit exchange or a verification failed on at least one port.
    exitKitFailed = 1,
    exitUsage = 2,
    // A file could not be read or written.
    exitFileFailed = 3,
};

} // namespace mirelo::cli
