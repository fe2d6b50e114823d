; periods.ctl: period entries, one per line:
;   "template" "bm",width,first day,last day,output file
; b fills every position of a bar and m marks it; width is the number of positions.
; The days are D/M/Y, where 0 means today's day, month or year, a day above 31 the last day
; of that month, a start year -K with end year 0 the period that began K years ago (it moves
; on once its start has passed this year), a start month -K with end month 0 likewise in
; months, and a start day -N with end day 0 the date N days before the end of the month.
; Macros: %PERCENTS (percent of the period passed, today included), %PROGRESS1 (a filled
; bar), %PROGRESS2 (a bar with one mark), %DPAST %DREMAIN %HPAST %HREMAIN %MPAST %MREMAIN
; with their words %DPTOKEN %DRTOKEN %HPTOKEN %HRTOKEN %MPTOKEN %MRTOKEN, and %QUOTE.
; An entry whose period does not hold today writes nothing and leaves its file as it is;
; an entry with an empty template ("") over the days between clears its file.
;
; This year: percent and a filled bar.
"Year %PERCENTS% [%PROGRESS1]" "-#",20,1/1/0,31/12/0,year.txt
; The days to 1 January, in the same file: from one 1 January to the next, a period that
; holds every day (on 1 January itself it is the last day of the old one: 0 days).
"New year in %DREMAIN %DRTOKEN" "..",10,1/1/-1,1/1/0,year.txt
; This month, from the 1st to its last day: a bar with one mark.
"Month [%PROGRESS2] %DREMAIN %DRTOKEN left" ".|",31,1/0/0,99/0/0,month.txt
; A birthday every year, on 10 June: from that day last year to the same day this year.
"Birthday in %DREMAIN %DRTOKEN" "..",10,10/6/-1,10/6/0,birthday.txt
; The next last day of February, which is the leap day in a leap year: from one last day
; of February to the next.
"End of February in %DREMAIN %DRTOKEN" "..",10,99/2/-1,99/2/0,status.txt
; The school year from 1 September to 31 May. It writes nothing from 1 June to 1 September
; (a moving period writes nothing on its start day), so the empty entry clears the file then.
"School year %PERCENTS% [%PROGRESS1] %MREMAIN %MRTOKEN to go" "_#",30,1/9/-1,31/5/0,school.txt
"" "..",1,1/6/0,1/9/0,school.txt
; A bill on the 25th of every month: from one 25th to the next, so that it holds every day.
"Next bill in %DREMAIN %DRTOKEN (%HREMAIN %HRTOKEN)" "..",10,25/-1/0,25/0/0,bill.txt
; The last 7 days of every month (25th to 31st in a 31-day month), not the last 7 days
; before today. The empty entry holds every day, so on the other days the file is emptied.
"Month-end close running for %HPAST %HPTOKEN" "..",10,-6/0/0,0/0/0,close.txt
"" "..",1,0/0/0,0/0/0,close.txt
; A date to come as a period that ends on it: after that day it writes nothing, where a
; countdown with %DREMAIN would be refused; the second entry takes over from the next day.
"Retirement in %DREMAIN %DRTOKEN, about %MREMAIN %MRTOKEN" "..",10,1/1/2000,1/6/2061,retirement.txt
"Retired" "..",1,2/6/2061,31/12/0,retirement.txt
