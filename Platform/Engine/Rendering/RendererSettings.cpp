/*
 * Registers two renderer console variables during static initialization and answers both queries
 * from current state, keeping no cached copy, so a changed setting shows at the next call.
 */
#include "Engine/Rendering/RendererSettings.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Console/ConsoleManager.h"

namespace
{
	TAutoConsoleVariable<int32> CVarLumenHardwareRayTracing(TEXT("r.Lumen.HardwareRayTracing"), 1,
		TEXT("Uses hardware ray tracing for Lumen features when available.\n")
		TEXT("0: software ray tracing only\n")
		TEXT("1: hardware ray tracing where supported"),
		ECVF_Scalability | ECVF_RenderThreadSafe);

	TAutoConsoleVariable<int32> CVarRayTracingEnable(TEXT("r.RayTracing.Enable"), 1,
		TEXT("Enables ray tracing at run time for projects that support it.\n")
		TEXT("0: off\n")
		TEXT("1: on"),
		ECVF_RenderThreadSafe);
}

FString RHIVendorIdToString()
{
	FString VendorName;
	// GConfig is null until the config system is up; the name then stays empty, the same answer as
	// for no adapter.
	if (GConfig)
	{
		GConfig->GetString(HeadlessRHI::ConfigSection, HeadlessRHI::VendorNameKey, VendorName, GEngineIni);
	}
	return VendorName.TrimStartAndEnd();
}

bool IsRayTracingEnabled()
{
	return CVarRayTracingEnable.GetValueOnAnyThread() != 0;
}
