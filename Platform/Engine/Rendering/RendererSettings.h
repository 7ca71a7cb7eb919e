// The renderer's side of a headless program: the graphics adapter it reports and the renderer
// console variables that game code switches.
//
// There is no GPU here. The adapter's vendor name comes from the setting
// [/Script/Engine.HeadlessRHI] GPUVendorName in the engine ini (empty by default), read when asked,
// so that a project or a test can pose as a machine with a given graphics card.
//
// The renderer variables "r.Lumen.HardwareRayTracing" and "r.RayTracing.Enable" (int32, 1 by default)
// are registered by this file's translation unit, which every user of RHIVendorIdToString links in.
// Ray-traced features ask IsRayTracingEnabled, which reads "r.RayTracing.Enable".
//
// Thread-safe. Leaves out: adapter ids, feature levels, shader platforms and every other RHI query.
#pragma once

#include "Core/String/String.h"

// The graphics adapter's vendor name ("AMD", "NVIDIA", "Intel", ...), or an empty string when the
// program has no adapter (the default).
FString RHIVendorIdToString();

namespace HeadlessRHI
{
	inline constexpr const TCHAR* ConfigSection = TEXT("/Script/Engine.HeadlessRHI");
	inline constexpr const TCHAR* VendorNameKey = TEXT("GPUVendorName");
}

// Whether ray tracing is on ("r.RayTracing.Enable" is not 0).
bool IsRayTracingEnabled();
