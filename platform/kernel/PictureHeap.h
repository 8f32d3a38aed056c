// The process's heap set up for pictures, called first thing in main, before any thread starts.
// A picture is made of a few large blocks written whole as it is read (the file's pixels, their
// conversion, the textures), and memory fresh from the system costs a fault on every page it
// first touches: on some virtual machines that is most of what reading a picture costs. So
// every thread allocates from the one heap, large blocks come from it too, what is freed stays
// for the next picture instead of going back to the system, and the heap's first stretch is
// asked for in large pages (one fault for each 2 MiB) and committed ahead on a thread of its own.
#pragma once

namespace platform {

void PreparePictureHeap();
// False where the settings do not apply (another C library, or a sanitizer's allocator).
bool PictureHeapIsPrepared();
// True once the thread committing the first stretch has finished (or where there is none).
bool PictureHeapIsCommitted();

}  // namespace platform
