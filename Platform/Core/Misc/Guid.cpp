/*
 * Makes random 128-bit identifiers, prints them as hexadecimal text and hashes them for use as
 * keys. One generator, seeded on first use, serves the whole process behind a mutex.
 */
#include "Core/Misc/Guid.h"

#include "Core/Templates/TypeHash.h"

#include <mutex>
#include <random>

FGuid FGuid::NewGuid()
{
	static std::mutex Mutex;
	// The seed joins two draws from the random device into 64 bits.
	static std::mt19937_64 Engine{[] {
		std::random_device Device;
		return (uint64(Device()) << 32) ^ uint64(Device());
	}()};
	FGuid Result;
	do
	{
		// The generator changes with each draw, so both are made under the lock, which is released
		// before the validity test.
		const std::lock_guard<std::mutex> Lock(Mutex);
		const uint64 High = Engine();
		const uint64 Low = Engine();
		Result = FGuid(uint32(High >> 32), uint32(High), uint32(Low >> 32), uint32(Low));
	} while (!Result.IsValid());
	return Result;
}

FString FGuid::ToString(EGuidFormats Format) const
{
	if (Format == EGuidFormats::DigitsWithHyphens)
	{
		// B and C are each split into halves to form the groups: a B of 0x12345678 prints as
		// 1234-5678, and the low half of C joins D for the last twelve digits.
		return FString::Printf(TEXT("%08X-%04X-%04X-%04X-%04X%08X"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
	}
	return FString::Printf(TEXT("%08X%08X%08X%08X"), A, B, C, D);
}

uint32 GetTypeHash(const FGuid& Guid)
{
	// Takes in all four words, the same ones operator== compares.
	return HashCombine(HashCombine(GetTypeHash(Guid.A), GetTypeHash(Guid.B)), HashCombine(GetTypeHash(Guid.C), GetTypeHash(Guid.D)));
}
