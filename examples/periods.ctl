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
; An entry whose period does not hold today writes nothing and leaves its file as it is.
;
; This year: percent and a filled bar.
"Year %PERCENTS% [%PROGRESS1]" "-#",20,1/1/0,31/12/0,year.txt
; The days to New Year, in the same file.
"New Year in %DREMAIN %DRTOKEN" "..",10,1/1/0,31/12/0,year.txt
; This month, from the 1st to its last day: a bar with one mark.
"Month [%PROGRESS2] %DREMAIN %DRTOKEN left" ".|",31,1/0/0,99/0/0,month.txt
; The school year from 1 September to 31 May; in summer it writes nothing.
"School year %PERCENTS% [%PROGRESS1] %MREMAIN %MRTOKEN to go" "_#",30,1/9/-1,31/5/0,school.txt
; A billing month from the 25th to the 24th of the next month.
"Next bill in %DREMAIN %DRTOKEN (%HREMAIN %HRTOKEN), %PERCENTS% used" "..",10,25/-1/0,24/0/0,bill.txt
; The last 7 days of every month, counted from their first day.
"Month-end close running for %HPAST %HPTOKEN" "..",10,-6/0/0,0/0/0,close.txt
