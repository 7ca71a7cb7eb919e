// The game module KestruneGame (script package "/Script/KestruneGame"), the program's primary game
// module.
//
// Loading the module registers its reflected classes, console variables, native gameplay tags and log
// categories (see KestruneGameModule.cpp). Of the module hooks only StartupModule does anything: on
// an AMD graphics adapter it switches hardware ray tracing off.
#pragma once

#include "Core/Modules/ModuleInterface.h"
#include "Core/String/Name.h"

class FKestruneGameModule : public FDefaultGameModuleImpl
{
public:
	// The name the module is loaded by.
	static FName GetModuleName();

	FKestruneGameModule();

	void StartupModule() override;
	void ShutdownModule() override {}
	void PreUnloadCallback() override {}
	void PostLoadCallback() override {}

	// The start-up rule on its own: when VendorName contains "AMD" (in any case), sets
	// "r.Lumen.HardwareRayTracing" and then "r.RayTracing.Enable" to false, stopping silently at the
	// first of them that is not registered.
	static void ApplyGraphicsVendorRules(const FString& VendorName);
};
