#pragma once

// Why an office file was not opened for filling: it cannot be read (not a
// package, broken, not the kind of document), it is larger than a fill
// reads, or it is saved as Strict Open XML, which nothing here reads.
enum class PackageRefusal { None, Unreadable, TooLarge, Strict };
