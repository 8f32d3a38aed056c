// The music of the month's money screens (the report and the food sending): started on music
// channel 0 unless some music channel already plays it.
#pragma once

class CTalkScene;

void StartMonthMusic(CTalkScene& talk);
