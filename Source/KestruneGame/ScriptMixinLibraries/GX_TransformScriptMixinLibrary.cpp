#include "KestruneGame/ScriptMixinLibraries/GX_TransformScriptMixinLibrary.h"

#include <array>

#include "Core/Math/Quat.h"
#include "Core/Profiling/CpuProfiler.h"

namespace
{
	std::array<uint32, 256> MakeLegacyCrcTable()
	{
		std::array<uint32, 256> Table{};
		for (uint32 Index = 0; Index < 256; ++Index)
		{
			uint32 Value = Index << 24;
			for (int32 Bit = 0; Bit < 8; ++Bit)
			{
				Value = (Value & 0x80000000u) != 0 ? (Value << 1) ^ 0x04C11DB7u : (Value << 1);
			}
			Table[Index] = Value;
		}
		return Table;
	}
}

uint32 UGX_TransformScriptMixinLibrary::LegacyMemCrc(const void* Data, int32 Length, uint32 Crc)
{
	static const std::array<uint32, 256> Table = MakeLegacyCrcTable();
	const uint8* Bytes = static_cast<const uint8*>(Data);
	Crc = ~Crc;
	for (int32 Index = 0; Index < Length; ++Index)
	{
		Crc = (Crc << 8) ^ Table[(Crc >> 24) ^ Bytes[Index]];
	}
	return ~Crc;
}

uint32 UGX_TransformScriptMixinLibrary::GetTransformHash(const FTransform& InTransform)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("MakeTransformHash");
	const FVector Translation = InTransform.GetTranslation();
	const FQuat Rotation = InTransform.GetRotation();
	const double TranslationData[3] = {Translation.X, Translation.Y, Translation.Z};
	const double RotationData[4] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
	return LegacyMemCrc(TranslationData, sizeof(TranslationData)) ^ LegacyMemCrc(RotationData, sizeof(RotationData));
}
