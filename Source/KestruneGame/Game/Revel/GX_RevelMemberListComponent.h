// UGX_RevelMemberListComponent: the revel's member list, on the revel subsystem's actor. The server
// registers members (one data object each, with the next id of the list, replicated as a subobject of
// the list) and unregisters them; clients receive the data-object array and rebuild their id lookup
// from it, adds before removes.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "KestruneGame/Game/Revel/GX_RevelTypes.h"
#include "Object/UObject/SubclassOf.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ObjectReplicationManager.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ReplicatedObject.h"

class UGX_RevelMemberComponent;
class UGX_RevelMemberDataObject;

class UGX_RevelMemberListComponent : public UGX_ObjectReplicationManager
{
	KCLASS_DECLARE(UGX_RevelMemberListComponent, UGX_ObjectReplicationManager)

public:
	UGX_RevelMemberListComponent();

	// Server: a new data object of InRevelMemberDataClass for the component, under the next id; the id.
	// -1 (logged) for a class that is no data-object class, or when the world has no callback
	// subsystem. A component that is registered already keeps its object: its id, with a warning.
	FRevelId RegisterRevelMember(UGX_RevelMemberComponent* InRevelMemberComponent, TSubclassOf<UGX_RevelMemberDataObject> InRevelMemberDataClass);
	// Server: removes the component's data object from the list and from replication; logged when the
	// component has none.
	void UnregisterRevelMember(UGX_RevelMemberComponent* InRevelMemberComponent);

	// The number of members this machine knows by id.
	int32 GetCount() const { return RevelIdToObjectMap.Num(); }
	// By the component's RevelId (so on clients too); none for a missing or dying component.
	UGX_RevelMemberDataObject* GetRevelMemberDataObjectByComponent(const UGX_RevelMemberComponent* InComponent) const;
	UGX_RevelMemberDataObject* GetRevelMemberDataObjectByRevelId(FRevelId InRevelId) const;
	const TArray<UGX_RevelMemberDataObject*>& GetRevelMemberDataObjects() const { return RevelMemberDataObjects; }

	void OnRep_RevelMemberDataObjects(const TArray<UGX_RevelMemberDataObject*>& PreviousArray);
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Server only.
	const TMap<UGX_RevelMemberComponent*, UGX_RevelMemberDataObject*>& GetRevelMemberObjectMap() const { return RevelMemberObjectMap; }

protected:
	// Script events "RevelMemberRegistered" and "RevelMemberUnregistered", and the notice raised while
	// an unregistered object is still replicated.
	virtual void ReceiveRevelMemberRegistered(UGX_RevelMemberDataObject* DataObject) {}
	virtual void ReceiveRevelMemberUnregistered(UGX_RevelMemberDataObject* DataObject) {}
	virtual void OnRevelMemberUnregistered(UGX_RevelMemberDataObject* DataObject) {}

	TArray<UGX_RevelMemberDataObject*> RevelMemberDataObjects;
	TMap<UGX_RevelMemberComponent*, UGX_RevelMemberDataObject*> RevelMemberObjectMap;
	TMap<FRevelId, UGX_RevelMemberDataObject*> RevelIdToObjectMap;
	// The last id handed out.
	int32 IdCounter = -1;
};
