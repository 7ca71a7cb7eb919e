// The grid query plugin's reflected classes, made known before the first world so that every world
// gets its grid query subsystem and content can name the component.
#pragma once

namespace ZIDereVidad
{
	void RegisterTypes();
}
