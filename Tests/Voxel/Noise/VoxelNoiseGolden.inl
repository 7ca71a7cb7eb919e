// Pinned noise values: {seed, x, y, octaves (0 = plain Perlin2D), expected bits as a hex float}.
{0x0ull, 0.5, 0.5, 0, 0x1.0f876ccdf6cdap-1},
{0x1ull, 12.25, -3.75, 0, 0x1.77edb91df042bp-8},
{0xDEADBEEFCAFEF00Dull, -1000.125, 77.5, 0, 0x1.fa82c0aed32d9p-2},
{0x8000000000000000ull, 0.3, 0.9, 0, -0x1.bf9860e16b538p-7},
{0x2Aull, 3.3, -8.1, 4, -0x1.700102865ba3p-4},
{0x75BCD15ull, -0.01, 250.0, 6, 0x1.f4ea5d506878ep-7},
