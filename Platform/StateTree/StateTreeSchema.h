// State-tree schemas: what a tree may ask of the context it runs in. A schema names its context data
// (name, type, requirement, id); a tree may bind only to those items.
// UStateTreeComponentSchema: "Actor", of ContextActorClass, for trees run by UStateTreeComponent.
// UStateTreeAIComponentSchema: adds "AIController", of AIControllerClass, for trees run by AI.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"
#include "StateTree/StateTreeTypes.h"

class AActor;
class AAIController;

class UStateTreeSchema : public UObject
{
	KCLASS(UStateTreeSchema, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("StateTreeModule"))

public:
	UStateTreeSchema() = default;
	// The context data, in order.
	[[nodiscard]] virtual const TArray<FStateTreeExternalDataDesc>& GetContextDataDescs() const { return ContextDataDescs; }
	[[nodiscard]] const FStateTreeExternalDataDesc* FindContextData(FName Name) const;
	// Called after the schema's properties are known (at load, or by code that changed them).
	virtual void RefreshContextDataDescs() {}

protected:
	TArray<FStateTreeExternalDataDesc> ContextDataDescs;
};

class UStateTreeComponentSchema : public UStateTreeSchema
{
	KCLASS_DECLARE(UStateTreeComponentSchema, UStateTreeSchema)

public:
	UStateTreeComponentSchema();
	TSubclassOf<AActor> ContextActorClass;
	void PostLoad() override { Super::PostLoad(); RefreshContextDataDescs(); }
	void RefreshContextDataDescs() override;
	[[nodiscard]] UClass* GetContextActorClass() const;
};

class UStateTreeAIComponentSchema : public UStateTreeComponentSchema
{
	KCLASS_DECLARE(UStateTreeAIComponentSchema, UStateTreeComponentSchema)

public:
	UStateTreeAIComponentSchema();
	TSubclassOf<AAIController> AIControllerClass;
	void RefreshContextDataDescs() override;
};
