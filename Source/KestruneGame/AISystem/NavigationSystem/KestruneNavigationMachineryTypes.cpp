/*
 * Builds the class objects of the navigation machinery by calling StaticClass on each type and
 * discarding the results, since only the registration matters. No instances are created here. A
 * new machinery class that has to be found by name before its first use in code needs its own call
 * in RegisterTypes.
 */
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationMachineryTypes.h"

#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationServerHost.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/Core/KestruneWorldSettings.h"

namespace KestruneNavigationMachineryTypes
{
	void RegisterTypes()
	{
		UKestruneSkarnNavigationSubsystem::StaticClass();
		UGX_WorldGridController::StaticClass();
		UKestruneNavGrid::StaticClass();
		UKestruneNavGridSystemController::StaticClass();
		UKestruneSkarnNavigation::StaticClass();
		AKestruneNavigationServerHost::StaticClass();
		// The world settings carry the navigation wait that the navigation subsystem reads.
		AKestruneWorldSettings::StaticClass();
	}
}
