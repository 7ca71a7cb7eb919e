/*
 * Asks four grid query classes for their StaticClass; the returned pointers are dropped, as the
 * calls are made for their effect alone.
 */
#include "ZIDereVidad/ZIDereVidadTypes.h"

#include "ZIDereVidad/GX_GridInstanceComponent.h"
#include "ZIDereVidad/GX_GridQueryFunctionLibrary.h"
#include "ZIDereVidad/GX_GridQueryManager.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"

namespace ZIDereVidad
{
	void RegisterTypes()
	{
		UGX_GridQuerySubsystem::StaticClass();
		UGX_GridQueryManager::StaticClass();
		UGX_GridQueryFunctionLibrary::StaticClass();
		UGX_GridInstanceComponent::StaticClass();
	}
}
