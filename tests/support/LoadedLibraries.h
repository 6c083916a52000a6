#pragma once

namespace testsupport {

// Keeps every library loaded now (the GL driver among them) mapped until exit, so that the leak checker can
// still name the system libraries behind their allocations and its suppressions apply.
void pinLoadedLibraries();

} // namespace testsupport
