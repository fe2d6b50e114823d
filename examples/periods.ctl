; Period entries: "template" "bm",width,D/M/Y,D/M/Y,file name
"Year %PERCENTS% [%PROGRESS1]" "-#",20,1/1/0,31/12/0,year.txt
