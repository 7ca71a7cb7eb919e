/*
 * Hashes a transform by checksumming its translation and rotation separately and combining the two
 * with exclusive-or.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_TransformScriptMixinLibrary.h"

#include "Core/Math/Quat.h"
#include "Core/Misc/Crc.h"
#include "Core/Profiling/CpuProfiler.h"

uint32 UGX_TransformScriptMixinLibrary::LegacyMemCrc(const void* Data, int32 Length, uint32 Crc)
{
	return FCrc::MemCrc_DEPRECATED(Data, Length, Crc);
}

uint32 UGX_TransformScriptMixinLibrary::GetTransformHash(const FTransform& InTransform)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("MakeTransformHash");
	const FVector Translation = InTransform.GetTranslation();
	const FQuat Rotation = InTransform.GetRotation();
	// Copying into plain arrays fixes the hashed bytes at 24 and 32, whatever padding the math
	// types have.
	const double TranslationData[3] = {Translation.X, Translation.Y, Translation.Z};
	const double RotationData[4] = {Rotation.X, Rotation.Y, Rotation.Z, Rotation.W};
	return LegacyMemCrc(TranslationData, sizeof(TranslationData)) ^ LegacyMemCrc(RotationData, sizeof(RotationData));
}
