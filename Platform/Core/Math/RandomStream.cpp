#include "Core/Math/RandomStream.h"

void FRandomStream::GenerateNewSeed()
{
	// Two 15-bit draws make a full positive 30-bit seed.
	Initialize((FMath::Rand() << 15) | FMath::Rand());
}
