// Keeping the memory map stable from boot to boot.
#pragma once

// Adapts the early phase's plan of pages for each memory type to what this boot used, and stores it for the next one.
void FeedBackMemoryTypeUsage();
