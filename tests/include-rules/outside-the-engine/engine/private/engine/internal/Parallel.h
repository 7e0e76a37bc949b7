// Stands for the engine's internal header of the same name.
#pragma once
