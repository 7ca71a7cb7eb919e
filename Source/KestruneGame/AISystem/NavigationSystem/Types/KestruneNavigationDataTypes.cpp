/*
 * Forces the reflection descriptors of the navigation data types into existence by calling the
 * static accessor of each listed struct and class. The returned descriptors are discarded, because
 * the calls are made for their side effect alone. Structs come before classes, and the asset
 * reader of UNavDebugData is registered last, once that class has its descriptor. The list is kept
 * by hand, so a type left out of it gets no descriptor from this function.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"

#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAgentTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneSearchNodes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

namespace KestruneNavigationDataTypes
{
	void RegisterTypes()
	{
		// Structs first: class descriptors refer to them.
		FKestruneTile::StaticStruct();
		FKestrunePathConnection::StaticStruct();
		FKestruneAirConnection::StaticStruct();
		// A cell holds an FKestruneTile and FKestruneOctreeGrid holds a cell, so the order here
		// runs from the contained type to the containing one.
		FKestruneOctreeTile::StaticStruct();
		FKestruneOctreeGrid::StaticStruct();
		// The KSTRUCT list of this record leaves out Connections and TouchingAirTiles, so code
		// that walks the reflected properties does not meet them.
		FKestrunePathTileData::StaticStruct();
		FKestruneAirTileData::StaticStruct();
		FKestruneBorderTile::StaticStruct();
		FKestruneBorderAirTile::StaticStruct();
		FKestruneTileData::StaticStruct();
		FTilePartRef::StaticStruct();
		FKestruneNode::StaticStruct();
		FOpenNode::StaticStruct();
		FNodeDetail::StaticStruct();
		FKestruneGridNode::StaticStruct();
		FAgentMovementData::StaticStruct();
		FNavigationOnScreenMessages::StaticStruct();
		FNonNavigatableTileData::StaticStruct();
		FTraceShapeArgs::StaticStruct();
		FTraceProfile::StaticStruct();
		FTraceProfileDebugData::StaticStruct();
		FNavCostConfig::StaticStruct();
		FNavDebugData_Values::StaticStruct();
		FNavDebugDataSimple_Values::StaticStruct();
		FNavDebugData_TileData::StaticStruct();
		FNavGenerationData::StaticStruct();

		// From here on the descriptors are those of classes, obtained through StaticClass instead
		// of StaticStruct.
		UTileFunctionLibrary::StaticClass();
		UNavGenerationDataTraceProfiles::StaticClass();
		UNavGenerationDataAsset::StaticClass();
		UKestruneNavigationDeveloperSettings::StaticClass();
		UNavDebugData::StaticClass();
		// Debug data assets keep what they can read of a file.
		UNavDebugData::RegisterAssetReader();
	}
}
