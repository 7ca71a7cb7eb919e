// Registers the population's classes and its save handlers (called once by the module's type registration).
#pragma once

namespace KestrunePopulationTypes
{
	void RegisterTypes();
}
