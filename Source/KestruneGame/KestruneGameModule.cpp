#include "KestruneGame/KestruneGameModule.h"

#include "Core/Console/ConsoleManager.h"
#include "Core/Modules/ModuleManager.h"
#include "Core/String/String.h"
#include "Engine/Rendering/RendererSettings.h"
#include "KestruneGame/KestruneGameTypes.h"

FName FKestruneGameModule::GetModuleName()
{
	return FName(TEXT("KestruneGame"));
}

FKestruneGameModule::FKestruneGameModule()
{
	// What the engine does when it maps the module's code: the reflected types and the static
	// registrations become known before the start-up hook runs.
	KestruneGameTypes::RegisterModuleTypes();
}

void FKestruneGameModule::StartupModule()
{
	ApplyGraphicsVendorRules(RHIVendorIdToString());
}

void FKestruneGameModule::ApplyGraphicsVendorRules(const FString& VendorName)
{
	if (VendorName.Find(TEXT("AMD"), ESearchCase::IgnoreCase, ESearchDir::FromStart) == INDEX_NONE)
	{
		return;
	}
	for (const TCHAR* Name : {TEXT("r.Lumen.HardwareRayTracing"), TEXT("r.RayTracing.Enable")})
	{
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name, true);
		if (Variable == nullptr)
		{
			return;
		}
		Variable->Set(TEXT("false"), ECVF_SetByCode);
	}
}

IMPLEMENT_PRIMARY_GAME_MODULE(FKestruneGameModule, KestruneGame, "KestruneGame")
