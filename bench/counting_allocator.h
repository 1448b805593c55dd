// Heap bytes held through operator new, counted by counting_allocator.cpp.
#pragma once

#include <cstddef>

std::size_t HeapLive();
std::size_t HeapPeak();
void ResetHeapPeak();
